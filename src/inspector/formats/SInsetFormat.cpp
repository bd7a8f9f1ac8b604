/*
 * Checks one edge's inset against what the opposite edge already takes. The subclass supplies the
 * maximum, the opposite inset and the edge names; the check derives a limit from them and sends
 * bad text through the base class's Refuse. InsetAt reads all four insets at a key path and hands
 * back the one asked for.
 */
#include "inspector/formats/SInsetFormat.h"

#include "core/util/Localize.h"
#include "core/values/Convert.h"

using Zell::Localize;
using Zell::types::convert;

bool SInsetFormat::IsValidStringChange(std::string newText, std::string previousText, std::string& replacement) {
  const std::shared_ptr<Zell::DWindowController> controller = Controller();
  if (!controller || !controller->Window()) return true;
  const int opposite = OppositeValue(controller);
  const int maximum = MaximumValue(controller);
  if (maximum < 0) return false;
  // 64-bit so that an opposite inset from a corrupt model cannot wrap the limit.
  const long long limit = static_cast<long long>(maximum) - opposite - Minimum();
  // With a maximum width of 1920 and 100 on the opposite edge the limit is 1920 - 100 - 220 =
  // 1600. With 1701 opposite it is -1: not even a zero inset fits, and the edit is refused without
  // an alert.
  if (limit < 0) return false;

  const std::string noun = Noun();
  const std::string edge = EdgeName();
  const std::string recovery = Localize("Enter a value between 0 and %1.", {convert<std::string>(limit)});
  auto refuse = [&](const std::string& message) {
    return Refuse(controller, message, recovery, previousText, replacement);
  };

  int value = 0;
  // Typing lets only digits through; a text that is not a number all the same is taken as missing.
  if (newText.empty() || newText.size() > kMaximumDigits || !Zell::types::detail::ReadInt32(newText, value)) {
    return refuse(Localize("You must specify a %1 %2.", {noun, edge}));
  }
  // Tells "no picture left" from "too little left": with 1920 and 100 as above, 1820 leaves
  // nothing and is refused here, while 1700 leaves 120 pixels and gets the minimum message at the
  // end.
  if (value > static_cast<long long>(maximum) - opposite - 1) {
    return refuse(Localize("The %1 %2, plus the %3 %4, can not be larger than, or equal to, the %5 %6.",
                           {noun, edge, noun, OppositeEdgeName(), ReferenceName(), Dimension()}));
  }
  if (value < 0) return refuse(Localize("The %1 %2 can not be negative.", {noun, edge}));
  if (value <= limit) return true;
  return refuse(Localize("The %1, after the %2 is applied, must be at least %3 pixels.",
                         {Dimension(), noun, convert<std::string>(Minimum())}));
}

int SInsetFormat::InsetAt(const std::shared_ptr<Zell::DWindowController>& controller, const std::string& keyPath,
                          Edge edge) {
  if (!controller) return 0;
  const Zell::DThickness insets = controller->AsThicknessForKeyPath(keyPath);
  switch (edge) {
    case Edge::Left: return convert<int>(insets.left);
    case Edge::Top: return convert<int>(insets.top);
    case Edge::Right: return convert<int>(insets.right);
    case Edge::Bottom: return convert<int>(insets.bottom);
  }
  // Reached only by a value outside the four named edges.
  return 0;
}
