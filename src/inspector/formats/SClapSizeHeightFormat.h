#pragma once
// The height of the clean aperture, up to the resized height.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SClapSizeHeightFormat : public SDimensionFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return true; }
  std::string Noun() override;
  std::string ReferenceName() override;
};
