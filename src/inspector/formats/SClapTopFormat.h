#pragma once
// The clean-aperture inset of the top edge, against the resized height and the bottom inset.

#include <memory>
#include <string>

#include "inspector/formats/SInsetFormat.h"

class SClapTopFormat : public SInsetFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return true; }
  std::string Noun() override;
  std::string ReferenceName() override;
  int OppositeValue(std::shared_ptr<Zell::DWindowController> controller) override;
  std::string OppositeEdgeName() override;
  std::string EdgeName() override;
};
