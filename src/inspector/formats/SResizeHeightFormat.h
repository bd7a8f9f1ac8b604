#pragma once
// The height the picture is resized to, up to the largest picture the export writes.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SResizeHeightFormat : public SDimensionFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return true; }
  std::string Noun() override;
  std::string ReferenceName() override;
};
