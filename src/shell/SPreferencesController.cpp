#include "SPreferencesController.h"

#include <cstdint>
#include <memory>

#include "SAppController.h"
#include "SAppPreferences.h"
#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/object/DCreate.h"
#include "core/util/DTime.h"
#include "core/util/Localize.h"
#include "inspector/controller/SInspectorController.h"
#include "inspector/drawings/DRoundedBackgroundDrawing.h"
#include "views/drawings/DDrawingFactory.h"
#include "views/window/DPreferencesWindow.h"

void SPreferencesController::LoadWindow() {
  // Before the element is read: its panels name the drawing. The inspector registers the same.
  if (auto drawings = Zell::DDrawings())
    drawings->Register(SInspectorController::kRoundedBackgroundDrawing,
                       [] { return Zell::DCreate<Zell::DRoundedBackgroundDrawing>(); });
  auto resources = Zell::DAppRes();
  auto element = resources ? resources->FindXmlByTag(kWindowElement, 0) : nullptr;
  if (!element) return;
  auto window = Zell::DCreate<Zell::DPreferencesWindow>();
  window->Deserialize(element);
  window->title_ = Zell::Localize("Preferences");
  SetWindow(window);
  RegisterCommands();
  LastUpdateTimeString();
  if (auto preferences = Preferences()) {
    std::weak_ptr<SPreferencesController> weak = As<SPreferencesController>();
    preferences->AddObserver(Sharable(), SAppPreferences::kCheckForUpdateLastTime, [weak] {
      if (auto self = weak.lock()) self->LastUpdateTimeString();
    });
  }
}

std::shared_ptr<SAppController> SPreferencesController::AppController() const {
  if (auto controller = appController_.lock()) return controller;
  return SAppController::Instance();
}

void SPreferencesController::RegisterCommands() {
  std::weak_ptr<SPreferencesController> weak = As<SPreferencesController>();
  // Not automatic: the outcome is shown also when there is nothing newer or the check failed.
  SetAction(kCheckNowCommand, [weak] {
    auto self = weak.lock();
    if (auto application = self ? self->AppController() : nullptr) application->RequestUpdateInfo(false);
  });
  SetAction(kCloseCommand, [weak] {
    if (auto self = weak.lock()) self->TryToClose();
  });
}

std::shared_ptr<SAppPreferences> SPreferencesController::Preferences() const {
  auto controller = AppController();
  return controller ? std::dynamic_pointer_cast<SAppPreferences>(controller->preferences_()) : nullptr;
}

void SPreferencesController::LastUpdateTimeString() {
  auto preferences = Preferences();
  const std::int64_t last = preferences ? preferences->checkForUpdateLastTime_() : 0;
  lastUpdateTimeString_ =
      last > 0 ? Zell::DTime::AsStringRelativeToNow(last, Zell::DTime::kShortStyle) : Zell::Localize("Never");
}
