#pragma once
// A video format: its name and quoted code ("Apple ProRes 422 HQ - 'apch'"), or the quoted code alone.

#include "core/util/DFormatter.h"

namespace Zell {

class SFormatterVideoFormat : public DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<DObject> object, const std::string& keyPath) override;
};

}  // namespace Zell
