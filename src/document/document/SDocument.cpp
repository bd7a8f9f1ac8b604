#include "document/document/SDocument.h"

#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"

namespace {

// The preferences that give a new document its time display, and their values when not set.
const std::string kDefaultTimeFormatKey = "DefaultTimeFormat";
const std::string kDefaultShowRemainingTimeKey = "DefaultShowRemainingTime";

// The document key paths of the video track's edit settings that the display geometry is made from.
const char* const kDisplayInputPaths[] = {
    "Presentation.Asset.VideoTrack.VideoSize",     "Presentation.Asset.VideoTrack.Crop",
    "Presentation.Asset.VideoTrack.ResizedSize",   "Presentation.Asset.VideoTrack.ResizeMode",
    "Presentation.Asset.VideoTrack.CleanAperture", "Presentation.Asset.VideoTrack.PixelAspectRatio",
};

}  // namespace

SDocument::SDocument() = default;

SDocument::~SDocument() { StopFrameImageWorker(); }

void SDocument::Init() {
  Zell::DDocument::Init();
  auto self = Sharable();
  modelContext = Zell::DCreate<Zell::DModelContext>();

  auto model = Zell::DCreate<SDocumentModel>();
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

  for (const char* path : kDisplayInputPaths) AddObserver(self, path, [this] { ScheduleDisplayMetricsUpdate(); });
  AddObserver(self, "DocumentModel.SecondarySubtitles", [this] { UpdateSecondarySubtitles(); });
  chaptersController = Zell::DCreate<Zell::DDataController>();
  AddObserver(self, "DocumentModel.ClosedCaptionChannel", [this] { RebuildSubtitleTracks(); });
  AddObserver(self, "DocumentModel.ClosedCaptionTrack", [this] { RebuildSubtitleTracks(); });
  RegisterTransportCommands();
  RegisterMarkCommands();
  RegisterVolumeCommands();
  RegisterMuteSoloCommands();
  RegisterViewCommands();
  RegisterSubtitleCommands();
  // The worker holds the document plainly: the destructor joins it first.
  weakSelf_ = std::static_pointer_cast<SDocument>(self);
  frameImageWorker_.Start([this] { ProcessFrameImageRequests(); });
}

void SDocument::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DDocument::DidChangeProperty(property);
  if (&property == &chapters) {
    if (auto controller = chaptersController()) {
      const auto list = chapters();
      controller->arrangedObjects = Zell::DObjectVector(list.begin(), list.end());
    }
  }
}

std::shared_ptr<Tavrel::IDocumentPlayer> SDocument::PlayerController() const {
  return std::dynamic_pointer_cast<Tavrel::IDocumentPlayer>(mainWindowController_());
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
