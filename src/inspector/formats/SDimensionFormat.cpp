/*
 * Checks a committed size and puts the old text back when it fails. IsValidStringChange asks the
 * subclass for the maximum and the wording, builds the recovery hint once for all messages, then
 * runs its tests in order; a text that fails one goes through Refuse, which supplies both the
 * alert and the false result. SideOfSizeAt helps subclasses find their maximum, picking the side
 * with the same IsVertical that selects the minimum and the dimension word.
 */
#include "inspector/formats/SDimensionFormat.h"

#include <limits>

#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "core/values/Convert.h"
#include "views/window/DWindowXp.h"

using Zell::Localize;
using Zell::types::convert;

bool SDimensionFormat::IsValidStringChange(std::string newText, std::string previousText, std::string& replacement) {
  const std::shared_ptr<Zell::DWindowController> controller = Controller();
  if (!controller) return true;
  const int maximum = MaximumValue(controller);
  // A negative maximum refuses with no alert and leaves the replacement untouched.
  if (maximum < 0) return false;

  const int minimum = Minimum();
  const std::string noun = Noun();
  const std::string dimension = Dimension();
  const std::string recovery = Localize("Enter an even value between %1 and %2.",
                                        {convert<std::string>(minimum), convert<std::string>(maximum)});
  auto refuse = [&](const std::string& message) {
    return Refuse(controller, message, recovery, previousText, replacement);
  };

  if (newText.empty()) return refuse(Localize("You must specify a %1 %2.", {noun, dimension}));
  int value = 0;
  // Too many digits for an int: as large as an int goes, which the maximum then refuses.
  if (!Zell::types::detail::ReadInt32(newText, value)) value = std::numeric_limits<int>::max();
  // The order of the tests picks the message: with a width maximum of 1920, 99999999999 has become
  // the largest int and is too large, -5 is negative, 100 is below 220, and 220 passes.
  if (value > maximum) {
    return refuse(
        Localize("The %1 %2 can not be larger than the %3 %4.", {noun, dimension, ReferenceName(), dimension}));
  }
  if (value < 0) return refuse(Localize("The %1 %2 can not be negative.", {noun, dimension}));
  // A maximum below the minimum leaves nothing that passes: at 200 wide, 201 is too large and 200
  // too small.
  if (value >= minimum) return true;
  return refuse(Localize("The %1 %2 cannot be less than %3 pixels.", {noun, dimension, convert<std::string>(minimum)}));
}

std::string SDimensionFormat::Dimension() { return IsVertical() ? Localize("height") : Localize("width"); }

int SDimensionFormat::SideOfSizeAt(const std::shared_ptr<Zell::DWindowController>& controller,
                                   const std::string& keyPath) {
  if (!controller) return 0;
  const Zell::DSize size = controller->AsSizeForKeyPath(keyPath);
  return convert<int>(IsVertical() ? size.height : size.width);
}

bool SDimensionFormat::Refuse(const std::shared_ptr<Zell::DWindowController>& controller, const std::string& message,
                              const std::string& recovery, const std::string& previousText, std::string& replacement) {
  // Without a DWindowXp only the alert is dropped; the text is still restored and the edit
  // refused.
  if (auto window = Zell::DCast<Zell::DWindowXp>(controller->Window()))
    window->ShowErrorWithRecovery(message, recovery);
  replacement = previousText;
  return false;
}
