/*
 * Builds the preferences window by handing a resource element to a process-wide maker function,
 * which has to be installed before LoadWindow is called.
 */
#include "app/controller/DPreferencesController.h"

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"

namespace Zell {
namespace {

DPreferencesController::WindowMaker& Maker() {
  static DPreferencesController::WindowMaker maker;
  return maker;
}

// The first "PreferencesWindow" element of the resource files.
std::shared_ptr<DXml> FindPreferencesElement() {
  auto resources = DAppRes();
  return resources ? resources->FindXmlByTag("PreferencesWindow", 0) : nullptr;
}

}  // namespace

void DPreferencesController::SetWindowMaker(WindowMaker maker) { Maker() = std::move(maker); }

void DPreferencesController::LoadWindow() {
  if (!Maker()) return;
  auto element = FindPreferencesElement();
  if (!element) return;
  // SetWindow registers the controller with the application even for a null window, so a failed
  // make must not reach it.
  if (auto window = Maker()(*element)) SetWindow(window);
}

}  // namespace Zell
