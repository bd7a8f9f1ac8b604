#pragma once
// The height of the cropped picture, up to the encoded height.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SCropSizeHeightFormat : public SDimensionFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return true; }
  std::string Noun() override;
  std::string ReferenceName() override;
};
