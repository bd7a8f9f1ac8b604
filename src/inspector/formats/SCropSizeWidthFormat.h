#pragma once
// The width of the cropped picture, up to the encoded width.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SCropSizeWidthFormat : public SDimensionFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return false; }
  std::string Noun() override;
  std::string ReferenceName() override;
};
