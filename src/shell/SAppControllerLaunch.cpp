// The application controller's start-up: the resources, the launch sequence, the welcome window's
// handlers, the internal menu and the placeholder pictures.

#include "SAppController.h"

#include "MakerPages.h"
#include "SAppPreferences.h"
#include "SplashController.h"
#include "animation/view/AnimView.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/DAppResources.h"
#include "app/workspace/DKeyboard.h"
#include "core/util/Log.h"
#include "core/xml/DObjectFactory.h"
#include "document/document/SDocument.h"
#include "inspector/timecode/TimeCodeField.h"
#include "video/view/VideoView.h"
#include "views/fonts/DFontManager.h"
#include "views/images/DImageSet.h"

SAppController::SAppController() = default;

SAppController::~SAppController() {
  // The thumbnail worker may hold the welcome controller while it reads; it ends here, on this
  // thread, so that the controller's last reference never goes on the worker.
  if (welcome_) welcome_->StopThumbnailWorker();
  ReleaseWelcomeCount();
  if (Tavrel::IPlaceholderImages::Instance().get() == this) Tavrel::IPlaceholderImages::SetInstance({});
  if (Tavrel::IExportQueue::Instance().get() == this) Tavrel::IExportQueue::SetInstance({});
  if (Tavrel::IPlayerKeyBindings::Instance().get() == this) Tavrel::IPlayerKeyBindings::SetInstance({});
}

const std::vector<std::string>& SAppController::TemplateFiles() {
  static const std::vector<std::string> files = {
      "player.xml",      "exportprogress.xml", "splash.xml",           "preferences.xml", "exportdetails.xml",
      "addmetadata.xml", "itunespackages.xml", "itunesvalidation.xml", "inspector.xml",   "meters.xml",
      "about.xml",       "menubar.xml",        "supportdocuments.xml"};
  return files;
}

std::shared_ptr<SAppController> SAppController::Instance() {
  auto application = Zell::DAppIfCreated();
  return application ? std::dynamic_pointer_cast<SAppController>(application->Controller()) : nullptr;
}

void SAppController::Init() {
  Zell::DAppController::Init();
  exportSessions_ = Zell::DCreate<Zell::DDataController>();
  // The document and the player sit below the shell and ask for pictures, queue exports and have
  // their keys bound through these registrations.
  Tavrel::IPlaceholderImages::SetInstance(As<SAppController>());
  Tavrel::IExportQueue::SetInstance(As<SAppController>());
  Tavrel::IPlayerKeyBindings::SetInstance(As<SAppController>());
}

std::shared_ptr<Zell::DPreferences> SAppController::CreatePreferences() { return Zell::DCreate<SAppPreferences>(); }

void SAppController::ApplicationInitialized() {
  if (auto resources = Zell::DAppRes()) {
    resources->LoadImageSets(kImagesFile);
    for (const auto& file : TemplateFiles()) resources->LoadViewTemplates(file);
    MakerPages::FillInMenuBar(*resources);
  }
  if (auto fonts = Zell::DFonts()) fonts->LoadFromResource(kFontsFile);
  RegisterViewTypes();
}

void SAppController::RegisterViewTypes() {
  Zell::DObjectFactory::Register<Tavrel::VideoView>();
  Zell::DObjectFactory::Register<DesktopAnimation::AnimView>();
  Zell::DObjectFactory::Register<Tavrel::TimeCodeField>("TimeCodeField");
}

void SAppController::ApplicationLaunched() {
  Zell::Log("SAppController::ApplicationLaunched");
  Zell::DAppController::ApplicationLaunched();
  auto application = Zell::DApp();
  if (Zell::DKeyboard::CurrentModifierKeys() & Zell::DKeyboard::kShift) application->ClearRecentList();
  version_ = std::string(TAVREL_VERSION);

  // Its window (and the reading of the recent files' thumbnails) waits for its first show: a launch
  // with files never shows it, and its building would only delay their first pictures.
  welcome_ = welcomeMaker_ ? welcomeMaker_() : Zell::DCreate<SplashController>();
  if (welcome_) {
    welcome_->SetAppController(As<SAppController>());
    application->WindowOpened();
    welcomeCounted_ = true;
  }

  RegisterFormatters();
  RegisterCommands();

  std::weak_ptr<SAppController> weak = As<SAppController>();
  application->documentRemoved_.AddObserver(shared_from_this(), [weak] {
    if (auto self = weak.lock()) self->DocumentRemoved();
  });
  if (welcome_) {
    welcome_->closed_.AddObserver(shared_from_this(), [weak] {
      if (auto self = weak.lock()) self->WelcomeClosed();
    });
  }
  // Behind the opens of the command line: the welcome window only when none made a document.
  PostTask([weak] {
    auto self = weak.lock();
    auto application = Zell::DAppIfCreated();
    if (self && application && application->Documents().empty()) self->ShowWelcome();
  });
  CheckForUpdates();
}

void SAppController::DocumentRemoved() {
  for (const auto& document : Zell::DApp()->Documents()) {
    if (auto window = document->MainWindow()) {
      window->SetBoolForKeyPath(Zell::DWindowBase::kFrontmost, true);
      return;
    }
  }
  ShowWelcome();
  if (meters_) meters_->HideWindow();
  if (const auto inspector = inspector_()) inspector->HideWindow();
}

void SAppController::ShowWelcome() {
  if (!welcome_) return;
  welcome_->LoadWindow();
  ReleaseWelcomeCount();
  welcome_->ShowWindow();
}

void SAppController::ReleaseWelcomeCount() {
  if (!welcomeCounted_) return;
  welcomeCounted_ = false;
  if (auto application = Zell::DAppIfCreated()) application->WindowClosed();
}

void SAppController::WelcomeClosed() {
  if (meters_) meters_->TryToClose();
  if (const auto inspector = inspector_()) inspector->TryToClose();
  // Let go in a later turn: the welcome window's controller is still inside its own notification.
  // Its closing stopped the worker already; this only makes sure.
  auto closed = std::move(welcome_);
  ReleaseWelcomeCount();
  if (closed) closed->StopThumbnailWorker();
  Zell::DApp()->AsyncInvokeFunction([closed] {});
}

void SAppController::CreateInternalMenu(Zell::DXml& menu) {
  Zell::DAppController::CreateInternalMenu(menu);
  AddMenuItemXml(menu, "Show FPS", kToggleShowFpsCommand);
}

std::shared_ptr<Zell::DImageXp> SAppController::AudioOnlyImage() {
  return PlaceholderImage(kAudioOnlyImageSet, audioOnlyImage_);
}

std::shared_ptr<Zell::DImageXp> SAppController::UnsupportedVideoImage() {
  return PlaceholderImage(kUnsupportedVideoImageSet, unsupportedVideoImage_);
}

std::shared_ptr<Zell::DImageXp> SAppController::PlaceholderImage(const char* setName,
                                                                 std::shared_ptr<Zell::DImageXp>& cache) {
  if (cache) return cache;
  auto resources = Zell::DAppRes();
  auto set = resources ? std::dynamic_pointer_cast<Zell::DImageSet>(resources->FindImageSetByName(setName)) : nullptr;
  if (set) cache = set->ImageForState(Zell::DImageSet::kStateUp);
  return cache;
}
