// The welcome window's controller on the UI thread: its window, commands, list and openings. The
// thumbnail worker's side is in SplashControllerThumbnails.cpp.

#include "SplashController.h"

#include <QWidget>

#include "MakerPages.h"
#include "SAppController.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "DesktopAlerts.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "core/util/Localize.h"
#include "views/window/DWindow.h"

SplashController::SplashController() = default;

SplashController::~SplashController() = default;

std::shared_ptr<SAppController> SplashController::AppController() const {
  if (auto controller = appController_.lock()) return controller;
  return SAppController::Instance();
}

void SplashController::LoadWindow() {
  if (loaded_) return;
  loaded_ = true;
  auto window = Zell::DWindow::CreateFromTemplate(kTemplateName);
  SetWindow(window);
  if (!window) return;
  window->title_ = Zell::Localize(SAppController::kProductName);
  // Once, when the platform window first loads: later shows keep where the user put it.
  window->SetAfterLoadHandler([](std::shared_ptr<Zell::DWindow> loaded) {
    if (loaded) loaded->Center();
  });
}

void SplashController::SetWindow(std::shared_ptr<Zell::DWindowBase> window) {
  Zell::DWindowController::SetWindow(window);
  std::weak_ptr<SplashController> weak = As<SplashController>();
  self_ = weak;
  SetAction(kShowIntroVideoCommand, [] { DesktopAlerts::OpenPage(MakerPages::IntroVideo()); });
  SetAction(kShowUserGuideCommand, [] { DesktopAlerts::OpenPage(MakerPages::UserGuide()); });
  SetAction(kShowWebsiteCommand, [] { DesktopAlerts::OpenPage(MakerPages::ProductPage()); });
  SetAction(kOpenOtherCommand, [weak] {
    auto self = weak.lock();
    if (auto controller = self ? self->AppController() : nullptr) controller->ChooseFileToOpen();
  });
  SetAction(kOpenRecentCommand, [weak] {
    if (auto self = weak.lock()) self->OpenSelectedRecents();
  });
  SetAction(kCancelCommand, [weak] {
    if (auto self = weak.lock()) self->TryToClose();
  });

  const auto refresh = [weak] {
    if (auto self = weak.lock()) self->RefreshRecents();
  };
  if (auto application = Zell::DApp()) {
    application->documentAdded_.AddObserver(Sharable(), refresh);
    application->recentListCleared_.AddObserver(Sharable(), refresh);
    application->recentListChanged_.AddObserver(Sharable(), refresh);
  }

  SetAction(kDoubleClickCommand, [weak] {
    if (auto self = weak.lock()) self->OpenSelectedRecents();
  });
  SetAction(kCloseCommand, [weak] {
    if (auto self = weak.lock()) self->TryToClose();
  });

  // The worker holds this controller only while it drains, and does nothing once it has gone.
  worker_.Start([weak] {
    if (auto self = weak.lock()) self->DrainThumbnailQueue();
  });
  RefreshRecents();
}

void SplashController::WindowClosing() {
  Zell::DWindowController::WindowClosing();
  worker_.Stop();
}

void SplashController::StopThumbnailWorker() { worker_.Stop(); }

void SplashController::RefreshRecents() {
  auto list = Zell::DCreate<Zell::DDataController>();
  for (const auto& path : RecentPaths()) {
    auto item = FindRecentItem(path);
    if (!item) {
      item = Zell::DCreate<RecentItem>();
      item->name_ = Zell::DPath::Filename(path);
      item->path_ = path;
      items_.push_back(item);
      std::lock_guard lock(queueMutex_);
      queue_.push_back(path);
    }
    list->Add(item);
  }
  recentItemController_ = list;
  // Also with nothing queued: the worker then finds the queue empty.
  worker_.Signal();
  list->ClearSelection();
  if (auto newest = list->ArrangedObjectByIndex(0)) list->AddToSelection(newest);
}

std::vector<std::string> SplashController::RecentPaths() const {
  auto application = Zell::DAppIfCreated();
  return application ? application->RecentList() : std::vector<std::string>();
}

std::shared_ptr<RecentItem> SplashController::FindRecentItem(const std::string& path) const {
  for (const auto& item : items_)
    if (item->path_() == path) return item;
  return nullptr;
}

void SplashController::OpenSelectedRecents() {
  auto list = recentItemController_();
  if (!list) return;
  // A copy: each open changes the application's documents, and the list may be refreshed meanwhile.
  const std::vector<std::shared_ptr<Zell::DObject>> selection = list->selection();
  for (const auto& object : selection)
    if (auto item = Zell::DCast<RecentItem>(object)) OpenRecentPath(item->path_());
}

void SplashController::OpenRecentPath(const std::string& path) {
  if (auto controller = AppController()) controller->OpenRecentItem(path);
}

void SplashController::SetImageForPath(const std::string& path, std::shared_ptr<Zell::DObject> image) {
  auto list = recentItemController_();
  if (!list) return;
  for (const auto& object : list->arrangedObjects()) {
    auto item = Zell::DCast<RecentItem>(object);
    if (item && item->path_() == path) item->image_ = image;
  }
}

void SplashController::ShowAudioOnly(const std::string& path) {
  auto controller = AppController();
  if (auto placeholder = controller ? controller->AudioOnlyImage() : nullptr) SetImageForPath(path, placeholder);
}
