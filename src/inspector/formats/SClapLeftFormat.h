#pragma once
// The clean-aperture inset of the left edge, against the resized width and the right inset.

#include <memory>
#include <string>

#include "inspector/formats/SInsetFormat.h"

class SClapLeftFormat : public SInsetFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return false; }
  std::string Noun() override;
  std::string ReferenceName() override;
  int OppositeValue(std::shared_ptr<Zell::DWindowController> controller) override;
  std::string OppositeEdgeName() override;
  std::string EdgeName() override;
};
