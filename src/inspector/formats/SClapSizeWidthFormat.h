#pragma once
// The width of the clean aperture, up to the resized width.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SClapSizeWidthFormat : public SDimensionFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return false; }
  std::string Noun() override;
  std::string ReferenceName() override;
};
