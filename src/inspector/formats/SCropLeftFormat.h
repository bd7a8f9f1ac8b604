#pragma once
// The crop of the picture's left edge, against the encoded width and the right crop.

#include <memory>
#include <string>

#include "inspector/formats/SInsetFormat.h"

class SCropLeftFormat : public SInsetFormat {
 public:
  int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) override;
  bool IsVertical() override { return false; }
  std::string Noun() override;
  std::string ReferenceName() override;
  int OppositeValue(std::shared_ptr<Zell::DWindowController> controller) override;
  std::string OppositeEdgeName() override;
  std::string EdgeName() override;
};
