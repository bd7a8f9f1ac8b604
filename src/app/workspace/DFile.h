#pragma once
// Copies and moves a file without ever deleting the destination first: the new contents are written
// under a temporary name in the destination's folder and renamed over it, so a failure leaves the old
// destination as it was. Two spellings of one file (a "." component, a link) count as the same file,
// so a copy or move onto itself does nothing. UI thread; synchronous.

#include "app/workspace/DFileXp.h"

namespace Zell {

class DFile : public DFileXp {
 public:
  DError MoveTo(std::string destination) override;
  DError CopyTo(std::string destination) override;
};

}  // namespace Zell
