#include "document/document/SDocument.h"

#include "app/preferences/DPreferences.h"
#include "core/object/DChangeBatch.h"
#include "core/object/DCreate.h"
#include "playback/PlayerControllerXp.h"

namespace {

// The preferences that give a new document its time display, and their values when not set.
const std::string kDefaultTimeFormatKey = "DefaultTimeFormat";
const std::string kDefaultShowRemainingTimeKey = "DefaultShowRemainingTime";

// The document key paths of the video track's edit settings that the display geometry is made from.
const char* const kDisplayInputPaths[] = {
    "Presentation.Asset.VideoTrack.VideoSize",
    "Presentation.Asset.VideoTrack.Crop",
    "Presentation.Asset.VideoTrack.ResizedSize",
    "Presentation.Asset.VideoTrack.ResizeMode",
    "Presentation.Asset.VideoTrack.CleanAperture",
    "Presentation.Asset.VideoTrack.PixelAspectRatio",
    // Crop and resize apply to a transcode only.
    "Presentation.Asset.VideoTrack.PicturePassedThrough",
};

// What changes the picture of the chapter images, beyond the display's geometry.
const char* const kPictureInputPaths[] = {
    "Presentation.Asset.VideoTrack.Crop",
    "Presentation.Asset.VideoTrack.ResizedSize",
    "Presentation.Asset.VideoTrack.ResizeMode",
    "Presentation.Asset.VideoTrack.CleanAperture",
    "Presentation.Asset.VideoTrack.PixelAspectRatio",
    "Presentation.Asset.VideoTrack.DeinterlacingMode",
    "Presentation.Asset.VideoTrack.PicturePassedThrough",
};

}  // namespace

SDocument::SDocument() = default;

SDocument::~SDocument() {
  // No frame request runs any more, and no progress report, before the reader and the members go.
  StopFrameImageWorker();
  RemoveAllIndexing();
  SetAssetReader(MoxPtr<Quillmarsh::Mox::CAssetReader2>());
}

void SDocument::Init() {
  Zell::DDocument::Init();
  auto self = Sharable();
  weakSelf_ = std::static_pointer_cast<SDocument>(self);
  modelContext = Zell::DCreate<Zell::DModelContext>();

  if (auto model = Zell::DCreate<SDocumentModel>()) {
    auto preferences = Zell::DPrefs();
    model->timeFormat = preferences && preferences->IsPopulatedForKeyPath(kDefaultTimeFormatKey)
                            ? preferences->AsStringForKeyPath(kDefaultTimeFormatKey)
                            : SDocumentModel::kTimeFormatHmsf;
    model->showRemainingTime = !preferences || !preferences->IsPopulatedForKeyPath(kDefaultShowRemainingTimeKey) ||
                               preferences->AsBoolForKeyPath(kDefaultShowRemainingTimeKey);
    documentModel = model;
    for (const auto* flag : {&model->showGutters, &model->showPAR}) {
      model->AddObserver(self, flag->Key(), [this] { ScheduleDisplayMetricsUpdate(); });
    }
    for (const Zell::DProperty* output : std::initializer_list<const Zell::DProperty*>{
             &model->displaySize, &model->displaySrcRect, &model->displayDstRect, &model->displayGutter}) {
      model->AddObserver(self, output->Key(), [this] { displayChanged_ = true; });
    }
  }

  for (const char* path : kDisplayInputPaths) AddObserver(self, path, [this] { ScheduleDisplayMetricsUpdate(); });
  for (const char* path : kPictureInputPaths) AddObserver(self, path, [this] { ScheduleChapterImages(); });
  AddObserver(self, "DocumentModel.SecondaryAudio", [this] { UpdateSecondaryAudio(); });
  AddObserver(self, "DocumentModel.SecondarySubtitles", [this] { UpdateSecondarySubtitles(); });
  AddObserver(self, "Presentation.AudioTracks", [this] { ScheduleAudioLayoutChanged(); });
  chaptersController = Zell::DCreate<Zell::DDataController>();
  // The worker holds the document plainly: the destructor joins it first.
  frameImageWorker_.Start([this] { ProcessFrameImageRequests(); });
  RegisterTransportCommands();
  RegisterMarkCommands();
  RegisterVolumeCommands();
  RegisterMuteSoloCommands();
  RegisterViewCommands();
  RegisterSubtitleCommands();
  AddObserver(self, "DocumentModel.ClosedCaptionChannel", [this] { RebuildSubtitleTracks(); });
  AddObserver(self, "DocumentModel.ClosedCaptionTrack", [this] { RebuildSubtitleTracks(); });
}

void SDocument::ScheduleAudioLayoutChanged() {
  Zell::DChangeBatch batch;
  const std::weak_ptr<SDocument> weakSelf = weakSelf_;
  Zell::DPerformAfterChanges(ScopedKey("AudioLayoutChanged"), [weakSelf] {
    if (auto self = weakSelf.lock()) self->audioLayoutChanged.NotifyObservers();
  });
}

void SDocument::WillChangeProperty(const Zell::DProperty& property) {
  Zell::DDocument::WillChangeProperty(property);
  if (&property == &editMode) editModeChanging.NotifyObservers();
}

void SDocument::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DDocument::DidChangeProperty(property);
  if (&property == &editMode) {
    presentation = editMode() == kInspectMode ? inspectPresentation() : editPresentation();
    editModeChanged.NotifyObservers();
    ScheduleChapterImages();
  } else if (&property == &chapters) {
    if (auto controller = chaptersController()) {
      const auto list = chapters();
      controller->arrangedObjects = Zell::DObjectVector(list.begin(), list.end());
    }
  }
}

std::shared_ptr<PlayerControllerXp> SDocument::PlayerController() const {
  return std::dynamic_pointer_cast<PlayerControllerXp>(mainWindowController_());
}

std::shared_ptr<MoxAsset> SDocument::CurrentAsset() const {
  auto current = presentation();
  return current ? current->asset() : nullptr;
}

std::shared_ptr<MoxVideoTrack> SDocument::CurrentVideoTrack() const {
  auto asset = CurrentAsset();
  return asset ? asset->videoTrack() : nullptr;
}

bool SDocument::HasAudio() const {
  auto asset = CurrentAsset();
  return asset && !asset->audioTracks().empty();
}
