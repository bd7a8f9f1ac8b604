#pragma once
// The size class of a control. Its texts are "Normal", "Small" and "Mini".

namespace Zell {

enum class DControlSize : int { Normal = 0, Small = 1, Mini = 2 };

}  // namespace Zell
