#pragma once
// The crop of the picture's bottom edge, against the encoded height and the top crop.

#include <memory>
#include <string>

#include "inspector/formats/SInsetFormat.h"

class SCropBottomFormat : public SInsetFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return true; }
  std::string Noun() override;
  std::string ReferenceName() override;
  int OppositeValue(std::shared_ptr<Zell::DWindowController> controller) override;
  std::string OppositeEdgeName() override;
  std::string EdgeName() override;
};
