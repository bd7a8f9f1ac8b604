#pragma once
// A whole-number field for the inset of one edge of the picture (crop or clean aperture): the inset
// and the one on the opposite edge together must leave at least the minimum picture. Checked only
// while the field's controller and its window exist. UI thread only.

#include <memory>
#include <string>

#include "inspector/formats/SDimensionFormat.h"

class SInsetFormat : public SDimensionFormat {
 public:
  enum class Edge { Left, Top, Right, Bottom };

  // The longest text taken as a number; a longer one is answered as if nothing had been entered.
  static constexpr size_t kMaximumDigits = 6;

  // The inset check: from 0 to the maximum less the opposite inset less the minimum.
  bool IsValidStringChange(std::string newText, std::string previousText, std::string& replacement) override;

  // The current inset of the opposite edge; 0 without a controller.
  virtual int OppositeValue(std::shared_ptr<Zell::DWindowController> controller) = 0;
  // The localized name of the opposite edge ("right").
  virtual std::string OppositeEdgeName() = 0;
  // The localized name of the field's own edge ("left").
  virtual std::string EdgeName() = 0;

 protected:
  // The inset of the edge in the insets at the controller's key path, truncated toward zero; 0
  // without a controller.
  static int InsetAt(const std::shared_ptr<Zell::DWindowController>& controller, const std::string& keyPath, Edge edge);
};
