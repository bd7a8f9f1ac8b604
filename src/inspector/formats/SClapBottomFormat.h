#pragma once
// The clean-aperture inset of the bottom edge, against the resized height and the top inset.

#include <memory>
#include <string>

#include "inspector/formats/SInsetFormat.h"

class SClapBottomFormat : public SInsetFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return true; }
  std::string Noun() override;
  std::string ReferenceName() override;
  int OppositeValue(std::shared_ptr<Zell::DWindowController> controller) override;
  std::string OppositeEdgeName() override;
  std::string EdgeName() override;
};
