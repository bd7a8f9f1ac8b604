#include "app/application/DApplicationXp.h"

#include "app/application/CreateAppController.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/preferences/DPreferences.h"
#include "app/resources/DAppResources.h"
#include "app/thread/IsMainThread.h"
#include "core/util/DSingletonManager.h"
#include "core/util/Log.h"

namespace Zell {

DApplicationXp::DApplicationXp() { resources_ = DCreate<DAppResources>(); }

DApplicationXp::~DApplicationXp() = default;

void DApplicationXp::Init() {
  DObject::Init();

  if (!IsMainThread()) {
    Log("application initialized on unexpected thread");
    Shutdown();
  }

  auto self = As<DApplication>();
  controller_ = self ? CreateAppController(self) : nullptr;

  // Before the preferences: a later instance hands over and ends without reading them.
  if (isSingleInstanceApp_() && !PerformSingleInstanceLaunch()) {
    Shutdown();
    return;
  }
  if (!controller_) {
    // Without a controller nothing can start; the loop must not run either.
    Log("attempt to start the application without an application controller");
    Shutdown();
    return;
  }

  preferences_ = controller_->CreatePreferences();
  controller_->preferences_ = preferences_;
  // The one point where the level is set: everything logged before this line was not written.
  SetLogLevel(preferences_ ? preferences_->logLevel_() : 0);

  controller_->ApplicationInitialized();
}

void DApplicationXp::ReleaseSingletons() { DSingletonManager::ReleaseAll(); }

void DApplicationXp::PerformOnMainThread(std::function<void()> function) {
  if (!function) return;
  if (IsMainThread())
    function();
  else
    AsyncInvokeFunction(std::move(function));
}

void DApplicationXp::ApplicationLaunched() {
  if (launched_) return;
  launched_ = true;
  if (!controller_) return;
  auto controller = controller_;  // kept alive through calls that may replace it
  controller->ApplicationLaunched();
  controller->RunNextTask();
}

void DApplicationXp::ReleaseMembers() {
  preferences_.reset();
  controller_.reset();
  resources_.reset();
}

}  // namespace Zell
