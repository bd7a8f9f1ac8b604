// The inspector's window, the following of the frontmost document through "Player", "Document" and
// "Presentation", the observers of the loaded views and the queries the tabs share.

#include "inspector/controller/SInspectorController.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "core/util/DPath.h"
#include "document/document/SDocument.h"
#include "inspector/drawings/DRoundedBackgroundDrawing.h"
#include "inspector/drawings/SDisclosureArrowDrawing.h"
#include "inspector/drawings/SDisclosureBackgroundDrawing.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxVideoTrack.h"
#include "views/drawings/DDrawingFactory.h"
#include "playback/IPlayerKeyBindings.h"
#include "views/trackers/KeyTracker.h"
#include "views/window/DWindow.h"

namespace {

// The key path of the audio tracks' layouts, observed anew for each presentation.
const std::string kAudioProgramsPath = "Presentation.AudioTrackController.ArrangedObjects.Program";

}  // namespace

SInspectorController::SInspectorController() = default;

SInspectorController::~SInspectorController() = default;

// --- The window ---

void SInspectorController::RegisterDrawings() {
  auto drawings = Zell::DDrawings();
  if (!drawings) return;
  drawings->Register(kRoundedBackgroundDrawing, [] { return Zell::DCreate<Zell::DRoundedBackgroundDrawing>(); });
  drawings->Register(kDisclosureBackgroundDrawing, [] { return Zell::DCreate<SDisclosureBackgroundDrawing>(); });
  drawings->Register(kDisclosureArrowDrawing, [] { return Zell::DCreate<SDisclosureArrowDrawing>(); });
}

void SInspectorController::LoadWindow() {
  weakSelf_ = As<SInspectorController>();
  // Before the template is read: its views name the drawings.
  RegisterDrawings();
  std::shared_ptr<Zell::DWindow> window = Zell::DWindow::CreateFromTemplate(kTemplateName);
  if (!window) return;
  SetWindow(window);
  window->SetAfterLoadHandler(&SInspectorController::PlaceWindow);
  keyTracker_ = Zell::DCreate<Tavrel::KeyTracker>();
  keyTracker_->AttachToWindow(window);
  if (auto bindings = Tavrel::IPlayerKeyBindings::Instance())
    bindings->InstallFullScreenKey(keyTracker_, As<Zell::DWindowController>());
  if (auto application = Zell::DAppIfCreated())
    application->AddObserver(Sharable(), Zell::DApplicationXp::kFrontmostDocument,
                             [this] { FrontmostDocumentChanged(); });
}

void SInspectorController::PlaceWindow(const std::shared_ptr<Zell::DWindow>& window) {
  // At the usable frame's top right, title bar and all.
  if (!window) return;
  window->PlaceInUsableFrame([](const Zell::DRect& usable, const Zell::DSize& outer) {
    return Zell::DPoint(usable.origin.x + usable.size.width - outer.width, usable.origin.y);
  });
}

void SInspectorController::ViewsLoaded() {
  Zell::DWindowController::ViewsLoaded();
  weakSelf_ = As<SInspectorController>();
  RegisterContainerCommands();
  FrontmostDocumentChanged();
  RegisterMetadataDisplayCommands();
  FillAvailableLanguages();
  BindDeinterlacing();
  BindCrop();
  BindResize();
  BindCleanAperture();
  RegisterAudioTabCommands();
  RegisterTrimCommands();
  RegisterChapterCommands();
  AddObservers();
  ProResFormats();
  auto preferences = Zell::DPrefs();
  selectedTab_ = static_cast<TabType>(preferences ? preferences->AsFourForKeyPath(kInspectorTabPreference) : 0u);
}

void SInspectorController::Observe(const std::string& keyPath, void (SInspectorController::*reaction)(), bool now) {
  AddObserver(Sharable(), keyPath, [this, reaction] { (this->*reaction)(); });
  if (now) (this->*reaction)();
}

void SInspectorController::ObserveView(const std::shared_ptr<Zell::DObject>& view, const std::string& key,
                                       void (SInspectorController::*reaction)()) {
  if (view) view->AddObserver(Sharable(), key, [this, reaction] { (this->*reaction)(); });
}

void SInspectorController::AddObservers() {
  Observe("Document.DocumentModel.SecondaryAudio", &SInspectorController::UpdateNoAudioArea, true);
  Observe("Document.DocumentModel.SubtitleTracks", &SInspectorController::UpdateSubtitleArea, true);
  Observe(std::string(kEditModeToggle) + "." + Zell::DButtonXp::kValue, &SInspectorController::EditModeToggleChanged);
  ObserveView(switchButtonInspectLabel_(), Zell::DStaticTextXp::kClick, &SInspectorController::InspectLabelClicked);
  ObserveView(switchButtonEditLabel_(), Zell::DStaticTextXp::kClick, &SInspectorController::EditLabelClicked);
  ObserveView(fileTabSubtitleOwner_(), Zell::DBaseViewXp::kVisible,
              &SInspectorController::FileTabSubtitleOwnerVisibilityChanged);
  ObserveView(videoMetadataOwner_(), Zell::DBaseViewXp::kVisible,
              &SInspectorController::VideoMetadataOwnerVisibilityChanged);
  ObserveView(assetDirectoryControl_(), Zell::DPathControlXp::kClick, &SInspectorController::AssetDirectoryClicked);
  Observe("Presentation.AudioTrackController.SelectionCount", &SInspectorController::UpdateAudioDetails, true);
  DocumentPresentationChanged();
  Observe("Document.Presentation", &SInspectorController::DocumentPresentationChanged);
  Observe(kPixelAspectRatioType, &SInspectorController::PixelAspectRatioTypeChanged, true);
  Observe("Presentation.Asset.VideoTrack.PixelAspectRatio", &SInspectorController::UpdateAspectRatioSelection);
  ObserveView(aspectRatioPopup_(), Zell::DPopupXp::kSelectedObject, &SInspectorController::ApplyAspectRatioSelection);
  Observe("Presentation.VideoExportMode", &SInspectorController::UpdateEditModeControls);
  Observe("Presentation.AudioExportMode", &SInspectorController::UpdateEditModeControls);
  Observe("Document.EditMode", &SInspectorController::UpdateEditModeControls, true);
}

// --- Following the frontmost document ---

void SInspectorController::FrontmostDocumentChanged() {
  auto application = Zell::DAppIfCreated();
  auto document = std::dynamic_pointer_cast<SDocument>(application ? application->frontmostDocument_() : nullptr);
  player_ = document ? std::dynamic_pointer_cast<PlayerController>(document->PlayerController()) : nullptr;
}

void SInspectorController::DocumentPresentationChanged() {
  auto document = CurrentDocument();
  presentation_ = document ? document->presentation() : nullptr;
}

void SInspectorController::WillChangeProperty(const Zell::DProperty& property) {
  Zell::DWindowController::WillChangeProperty(property);
  // One observer of the layouts per presentation: the next one is added once it is in place.
  if (&property == &presentation_) RemoveObserver(Sharable(), kAudioProgramsPath);
}

void SInspectorController::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DWindowController::DidChangeProperty(property);
  if (&property == &player_) {
    auto player = player_();
    document_ = player ? player->document_() : nullptr;
  } else if (&property == &document_) {
    UpdateEditModeControls();
  } else if (&property == &presentation_) {
    PresentationChanged();
  } else if (&property == &selectedTab_) {
    if (auto preferences = Zell::DPrefs())
      preferences->SetFourForKeyPath(kInspectorTabPreference, static_cast<std::uint32_t>(selectedTab_()));
  }
}

void SInspectorController::PresentationChanged() {
  auto window = Window();
  if (auto asset = PresentationAsset()) {
    const std::string path = asset->path();
    if (window) window->SetStringForKeyPath(Zell::DWindowXp::kTitle, Zell::DPath::Filename(path));
    if (auto popup = Zell::DCast<Zell::DPopupXp>(FindViewByName(kAssetDirectoryPopup))) {
      popup->SetContentFromPath(path);
      popup->SetSelectedIndex(0);
    }
  } else if (window) {
    window->SetStringForKeyPath(Zell::DWindowXp::kTitle, std::string());
  }
  UpdateEditModeControls();
  Observe(kAudioProgramsPath, &SInspectorController::UpdateChannelDisplay);
  UpdateSelectedTrackChannels();
  ShowTrimRowOfPresentation();
}

// --- The views' reactions ---

void SInspectorController::SetDocumentEditMode(std::uint32_t mode) {
  if (auto document = CurrentDocument()) document->editMode = mode;
}

void SInspectorController::EditModeToggleChanged() {
  auto toggle = editModeToggle_();
  if (!toggle || showingEditMode_) return;
  SetDocumentEditMode(toggle->value_() ? kEditMode : kInspectMode);
}

void SInspectorController::InspectLabelClicked() { SetDocumentEditMode(kInspectMode); }

void SInspectorController::EditLabelClicked() { SetDocumentEditMode(kEditMode); }

void SInspectorController::FileTabSubtitleOwnerVisibilityChanged() {
  auto owner = fileTabSubtitleOwner_();
  auto spacer = Zell::DCast<Zell::DBaseViewXp>(FindViewByName(kFileInfoEndSpacer));
  if (owner && spacer) spacer->visible_ = !owner->visible_();
}

void SInspectorController::VideoMetadataOwnerVisibilityChanged() {
  auto owner = videoMetadataOwner_();
  auto spacer = Zell::DCast<Zell::DBaseViewXp>(FindViewByName(kVideoInfoEndSpacer));
  if (owner && spacer) spacer->visible_ = !owner->visible_();
}

void SInspectorController::PixelAspectRatioTypeChanged() {
  BuildRatioMenu(0.0);
  UpdateAspectRatioSelection();
}

// --- Commands ---

std::shared_ptr<Zell::DCommand> SInspectorController::FindCommand(std::string name) {
  if (auto command = Zell::DWindowController::FindCommand(name)) return command;
  auto document = document_();
  if (!document) return nullptr;
  if (auto player = document->mainWindowController_()) {
    if (auto command = player->FindCommand(name)) return command;
  }
  return document->FindCommand(name);
}

// --- Queries ---

std::shared_ptr<SDocument> SInspectorController::CurrentDocument() const {
  return std::dynamic_pointer_cast<SDocument>(document_());
}

std::shared_ptr<MoxAsset> SInspectorController::PresentationAsset() const {
  auto presentation = presentation_();
  return presentation ? presentation->asset() : nullptr;
}

std::shared_ptr<MoxVideoTrack> SInspectorController::PresentationVideoTrack() const {
  auto asset = PresentationAsset();
  return asset ? asset->videoTrack() : nullptr;
}

bool SInspectorController::IsEditMode() const {
  auto document = CurrentDocument();
  return document && document->editMode() != kInspectMode;
}

bool SInspectorController::IsVideoPassthrough() const {
  auto presentation = presentation_();
  return presentation && static_cast<std::uint32_t>(presentation->videoExportMode()) == kPassthrough;
}

bool SInspectorController::IsAudioPassthrough() const {
  auto presentation = presentation_();
  return presentation && static_cast<std::uint32_t>(presentation->audioExportMode()) == kPassthrough;
}
