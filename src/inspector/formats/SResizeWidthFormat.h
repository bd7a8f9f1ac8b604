#pragma once
// The width the picture is resized to, up to the largest picture the export writes.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SResizeWidthFormat : public SDimensionFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return false; }
  std::string Noun() override;
  std::string ReferenceName() override;
};
