#pragma once
// The view toolkit's part of the factory's standard types: the fifteen standard views, the radio
// and tab behaviours and the spacer. The core's DObjectFactory::RegisterStandardTypes cannot name
// these classes, so the program's entry point (and every test product) calls Install before the
// application object exists; the application's constructor then registers all nineteen names.

namespace Zell {

class DStandardViewTypes {
 public:
  DStandardViewTypes() = delete;

  // Registers the eighteen types in their standard order ("Button" ... "Spacer").
  static void Register();
  // Hands Register to the factory as its view-type registration, the toolkit's view maker to
  // DObjectFactory::CreateView, the making of image sets to the resource registry and the making
  // of the preferences window to the preferences controller.
  static void Install();
};

}  // namespace Zell
