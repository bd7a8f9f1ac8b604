// The player's media loading: the document and the reload on a change of its edit mode, the subtitle
// reader, the audio-only reopen after a device change and the partial reloads, and the alerts. The
// audio session and reader are loaded in PlayerMediaXpAudioReader.cpp, the video reader in
// PlayerMediaXpVideoReader.cpp; the audio path while playing is in PlayerMediaXpAudio.cpp. UI thread
// only.
#include "playback/PlayerMediaXp.h"

#include <string>
#include <utility>
#include <vector>

#include "core/util/Log.h"
#include "media/asset/MoxAsset.h"
#include "mox/base/FourCC.h"
#include "mox/format/AudioFormat.h"
#include "mox/props/CodeBookProperty.h"
#include "mox/reader/CAudioIndexer.h"
#include "playback/IPlayerDocument.h"
#include "playback/PlayerControllerXp.h"
#include "views/alert/DAlertXp.h"
#include "views/window/DWindowXp.h"

using namespace Quillmarsh::Mox;
using Tavrel::PlayState;

namespace {

// The two actions come as a pair: the first marks a reload as pending, the second carries it out.
// ObserveDocumentActions must add and remove observers under these same strings, or a given-up
// document would keep its observer.
const std::string kEditModeChanging = "EditModeChanging";
const std::string kEditModeChanged = "EditModeChanged";
const std::string kPresentationKey = "Presentation";
const std::string kEditModeKey = "EditMode";

}  // namespace

// The downcast is checked by nothing at run time: it holds only because this class is used as a
// base of PlayerControllerXp. It must not be called on a bare PlayerMediaXp, nor from its
// constructor or destructor, when the derived part does not exist.
PlayerControllerXp& PlayerMediaXp::Player() { return static_cast<PlayerControllerXp&>(*this); }

const PlayerControllerXp& PlayerMediaXp::Player() const { return static_cast<const PlayerControllerXp&>(*this); }

// Registers no observers: a document given here is read for "Presentation" and "EditMode" but does
// not trigger a reload by itself. That link is made in ObserveDocumentActions.
void PlayerMediaXp::SetDocument(std::shared_ptr<Zell::DObject> document, std::shared_ptr<Zell::DObject> model) {
  documentObject_ = document;
  Player().documentModel = std::move(model);
}

std::shared_ptr<Zell::DObject> PlayerMediaXp::DocumentModel() const { return Player().documentModel(); }

// Empty in two cases: the weakly held document is gone, or it does not implement IPlayerDocument.
// Callers have to test the result each time, since the document can go between two calls.
std::shared_ptr<Tavrel::IPlayerDocument> PlayerMediaXp::PlayerDocument() const {
  return std::dynamic_pointer_cast<Tavrel::IPlayerDocument>(documentObject_.lock());
}

// The order matters. The video comes before the subtitles because LoadSubtitles refuses to run
// without a video reader, and the extents are cached once the readers exist. A failed subtitle
// load is only logged and does not stop the rest. Without a presentation the player is still
// stopped, but nothing is opened.
void PlayerMediaXp::LoadMedia() {
  Player().Stop(PlayerControllerXp::kStopClosing, PlayState::Paused);
  if (!presentation_) return;
  OpenAudioPath();
  AnnounceSoundWithoutDecoder();
  ResetMeterLevels();
  if (HasVideoTrack()) {
    LoadVideo();
    Player().VideoQueueCapacity();
  }
  if (HasSubtitleTrack()) LoadSubtitles();
  CacheReaderExtents();
  ApplyChannelMutes();
}

// --- The document and its edit modes ---

void PlayerMediaXp::ObserveDocumentActions() {
  // The same self is passed when adding and when removing, so that the removal finds this player's
  // observers.
  const std::shared_ptr<Zell::DSharable> self = Player().Sharable();
  const std::shared_ptr<Zell::DDocument> document = Player().document_();
  // A document given up no longer reloads this player.
  if (const std::shared_ptr<Zell::DObject> previous = observedDocument_.lock(); previous && previous != document) {
    previous->RemoveObserver(self, kEditModeChanging);
    previous->RemoveObserver(self, kEditModeChanged);
  }
  // Assigned before the null test, so that a null document also ends the tie to the previous one;
  // documentObject_ then keeps what it had.
  observedDocument_ = document;
  if (!document) return;
  documentObject_ = document;
  // While the flag is set, the presentation observers in PlayerLifecycleXp skip their reactions,
  // because the coming reload rebuilds what they would refresh.
  document->AddObserver(self, kEditModeChanging,
                        Player().Weakly([](PlayerControllerXp& player) { player.mediaReloadPending_ = true; }));
  document->AddObserver(self, kEditModeChanged, Player().Weakly([](PlayerControllerXp& player) {
    // One reload per pending flag: a second changed action without a new changing one does
    // nothing. The flag starts out true, so the first changed action reloads even if no changing
    // action came before it.
    if (!player.mediaReloadPending_) return;
    // Cleared before the reload, so that presentation changes arriving during PresentationChanged
    // are handled and not dropped.
    player.mediaReloadPending_ = false;
    player.PresentationChanged();
  }));
}

void PlayerMediaXp::PresentationChanged() {
  // Stops before the document is looked up, so the old media no longer plays even when the
  // document is gone and the method returns early.
  Player().Stop(PlayerControllerXp::kStopClosing, PlayState::Paused);
  const std::shared_ptr<Zell::DObject> document = documentObject_.lock();
  if (!document) return;
  // Has to precede LoadMedia, which opens whatever presentation_ holds. An object of another type
  // under the key casts to null and leaves the player without a presentation.
  Player().SetPresentation(std::dynamic_pointer_cast<SPresentation>(document->AsObjectForKeyPath(kPresentationKey)),
                           document->AsFourForKeyPath(kEditModeKey));
  LoadMedia();
  Player().UpdateWindowTitle();
  Player().UpdateDuration();
  Player().UpdateVideoViewContent();
  ApplyChannelMutes();
  // The bits add up to 0x03, and either one also makes the wash update the scrubber. Outside a
  // change batch the wash runs right here, before the seek; inside one it waits for the batch's
  // end.
  Player().RequestWash(PlayerControllerXp::kWashTime | PlayerControllerXp::kWashTrimMarks);
  // The frame at the kept position, from the new presentation.
  Player().Seek(Player().TransportModel()->positionTicks());
}

bool PlayerMediaXp::HasAudioTracks() const { return presentation_ && !presentation_->audioTracks().empty(); }

bool PlayerMediaXp::HasVideoTrack() const { return presentation_ && presentation_->VideoTrack() != nullptr; }

// The track comes from the document model, not from the presentation, so a player without a model
// shows no subtitles. A value that is not a subtitle track counts as none.
std::shared_ptr<MoxSubtitleTrack> PlayerMediaXp::ShownSubtitleTrack() const {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  return model ? std::dynamic_pointer_cast<MoxSubtitleTrack>(model->AsObjectForKeyPath("ShowSubtitleTrack")) : nullptr;
}

bool PlayerMediaXp::HasSubtitleTrack() const { return ShownSubtitleTrack() != nullptr; }

// --- Subtitles ---

bool PlayerMediaXp::LoadSubtitles() {
  // The old picker goes first, and a new one is assigned only at the very end. Every failure on
  // the way therefore leaves SubtitlePicker() empty, and a change of display metrics then asks for
  // no subtitle reload.
  if (subtitlePicker_) subtitlePicker_->End();
  subtitlePicker_.reset();
  const std::shared_ptr<MoxSubtitleTrack> track = ShownSubtitleTrack();
  // No track chosen is a success: the old subtitles are gone and there is nothing to load.
  if (!track) return true;
  if (!Player().CurrentVideoReader()) {
    Zell::Log("attempt to load subtitles with no video");
    return false;
  }
  MoxPtr<MoxSubtitleConverter> converter = MoxPtr<MoxSubtitleConverter>::FromReturned(track->CreateConverter());
  if (!converter) {
    Zell::Log("failed to create subtitle reader for current presentation");
    return false;
  }
  CGraphicsContext* rawContext = nullptr;
  if (!CreateGraphicsContext(rawContext)) {
    Zell::Log("failed to create graphics context for subtitle reader");
    return false;
  }
  MoxPtr<CGraphicsContext> context = MoxPtr<CGraphicsContext>::FromReturned(rawContext);

  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  int32_t channel = model ? model->AsInt32ForKeyPath("ClosedCaptionChannel") : 0;
  if (channel < 0) channel = 0;
  Zell::DSize size = model ? model->AsSizeForKeyPath("DisplaySize") : Zell::DSize();
  // Written as a negated test so that a NaN size also takes the fallback from the window's
  // minimum. A minimum of 320 by 240 with 60 of non-video height gives 322 by 180.
  if (!(size.width > 0 && size.height > 0)) {
    const std::shared_ptr<Zell::DWindowBase> window = Player().Window();
    const Zell::DSize minimum = window ? window->AsSizeForKeyPath(Zell::DWindowXp::kMinSize) : Zell::DSize();
    size = Zell::DSize(minimum.width + 2.0, minimum.height - NonVideoHeight());
  }
  int32_t width = int32_t(size.width);
  int32_t height = int32_t(size.height);
  // Catches what the fallback or the truncation leaves unusable: a display height of 0.5 passes
  // the test above but becomes 0 here, so the bitmap is made 640 by 360.
  if (width <= 0 || height <= 0) {
    width = 640;
    height = 360;
  }
  // Stored before the converter accepts the size, so after a later failure the getters report the
  // size that was tried.
  subtitleBitmapWidth_ = width;
  subtitleBitmapHeight_ = height;

  if (converter->SetGraphicsContext(context.get()) < 0) {
    Zell::Log("failed to set graphics context on subtitle reader");
    return false;
  }
  // The second argument is the value's size in bytes and must match the variable behind the
  // pointer: 4 for the int32_t values, 1 for the bool further down.
  if (converter->SetProperty(CodeBookProperty::SubtitleBitmapWidth, 4, &width) < 0) {
    Zell::Log("failed to set width on subtitle reader");
    return false;
  }
  if (converter->SetProperty(CodeBookProperty::SubtitleBitmapHeight, 4, &height) < 0) {
    Zell::Log("failed to set height on subtitle reader");
    return false;
  }
  const bool xds = false;
  if (converter->SetProperty(CodeBookProperty::SubtitleCaptionChannel, 4, &channel) < 0 ||
      converter->SetProperty(CodeBookProperty::SubtitleCaptionXDS, 1, &xds) < 0) {
    Zell::Log("failed to set channel on subtitle reader");
    return false;
  }
  // Stricter than the property calls above, which fail only on negative results: here any code
  // other than kOK gives up the load.
  if (converter->Begin() != kOK) {
    Zell::Log("failed to begin subtitle reader.");
    return false;
  }
  const CTimeScale scale(converter->GetTimeScale());
  const int64_t duration = track->duration();
  const long long trackScale = track->timeScale();
  // Converts the track's duration to the converter's own time scale by way of ticks. With 1000
  // units a second in the track and 90000 in the converter, 5000 becomes 450000. An unknown
  // duration or scale gives INT64_MAX, so the picker has no end to stop at.
  const int64_t end =
      duration > 0 && trackScale > 0 ? scale.FromTicks(CTimeScale(trackScale).ToTicks(duration)) : INT64_MAX;
  MoxSubtitleCursor cursor;
  cursor.converter = converter;
  subtitlePicker_ = std::make_shared<Tavrel::SubtitleSamplePicker>(std::move(cursor), scale, end);
  return true;
}

// --- Extents and reloads ---

void PlayerMediaXp::CacheReaderExtents() {
  audioExtent_ = audio_.IndexedSampleCount();
  videoExtent_ = Player().CurrentVideoReader() ? Player().CurrentVideoReader()->GetIndexedLength() : 0;
}

// The session is shut down before the readers are closed, because its playback thread pulls
// samples from them. The extents and channel mutes are left to the caller; ReopenAudio and
// ApplyWashReloads both renew them afterwards.
void PlayerMediaXp::ReloadAudioPath() {
  if (audio_.Session()) audio_.Session()->Shutdown();
  CloseAudioReaders();
  OpenAudioPath();
  ResetMeterLevels();
  reposition_ = true;
}

void PlayerMediaXp::ReopenAudio() {
  if (!HasAudioTracks()) return;
  Player().TransportModel()->ClearActions();
  Player().TransportModel()->PerformWhenReady([this] {
    // State and speed are taken before Stop, which changes the state; they decide whether and how
    // playback resumes at the end.
    const bool busy = STransportModel::IsBusyState(Player().CurrentPlayState());
    const double speed = Player().TransportModel()->playbackSpeed();
    Player().Stop(PlayerControllerXp::kStopPlayback, busy ? PlayState::Restarting : Player().CurrentPlayState());
    // Read before ReloadAudioPath shuts the session down; without a session the player goes back
    // to 0.
    const int64_t position = audio_.Session() ? audio_.Session()->CurrentPosition() : 0;
    ReloadAudioPath();
    CacheReaderExtents();
    ApplyChannelMutes();
    Player().Seek(position);
    if (busy) Player().PlayAtSpeed(speed);
  });
}

void PlayerMediaXp::ReloadParts(bool audio, bool subtitles) {
  if (!audio && !subtitles) return;
  // Goes straight to ApplyWashReloads without setting wash bits, so the work does not wait for the
  // end of a change batch. With neither part asked for, playback is not restarted at all.
  const uint32_t bits =
      (audio ? PlayerControllerXp::kWashAudio : 0) | (subtitles ? PlayerControllerXp::kWashSubtitles : 0);
  Player().PerformWithRestart([this, bits] { Player().ApplyWashReloads(bits); });
}

// --- Alerts ---

void PlayerMediaXp::ShowErrorAlert(const std::string& message, const std::string& informative) {
  // Logged first, so the message is kept even when the window is missing or is not a DWindowXp and
  // no alert can be shown.
  Zell::Log("%s %s", message.c_str(), informative.c_str());
  if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window()))
    window->RunAlert(Zell::DAlertXp::kError, "", message, informative, {}, nullptr);
}

void PlayerMediaXp::ShowWarningAlert(const std::string& message, const std::string& informative) {
  Zell::Log("%s %s", message.c_str(), informative.c_str());
  if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window()))
    window->ShowWarning(message, informative);
}

namespace {
// Once a run: every document without sound has the same cause. UI thread only.
bool noSoundOutputAnnounced = false;
}  // namespace

void PlayerMediaXp::ForgetNoSoundOutputAnnounced() { noSoundOutputAnnounced = false; }

void PlayerMediaXp::AnnounceNoSoundOutput() {
  // The exchange sets the flag before the alert opens, so another player that gets here while it
  // is showing stays silent.
  if (std::exchange(noSoundOutputAnnounced, true)) return;
  ShowWarningAlert(kNoSoundOutputMessage, kNoSoundOutputInformative);
}

void PlayerMediaXp::AnnounceSoundWithoutDecoder() {
  if (!presentation_) return;
  std::vector<std::string> named;
  for (const auto& track : presentation_->audioTracks()) {
    if (!track) continue;
    const MoxPtr<CAudioIndexer> indexer = track->AudioIndexer();
    if (!indexer || indexer->GetDecoderStatus() == kOK) continue;
    const std::shared_ptr<MoxAsset> asset = track->Asset();
    // The insertion doubles as the test: it fails for a file and track index already named, so
    // reloading the same media does not repeat the warning.
    if (!undecodableAnnounced_.emplace(asset ? asset->ReaderPath() : std::string(), track->TrackIndex()).second)
      continue;
    const MoxPtr<CAudioProperties> properties = MoxPtr<CAudioProperties>::FromReturned(indexer->GetProperties());
    const uint32_t code = properties ? properties->GetFormat() : 0;
    const char* name = code != 0 ? AudioFormat::GetName(code) : nullptr;
    // A code of 0 reads "no format described", a known code gives its name and the quoted four
    // characters, and an unknown one just the characters.
    const std::string format = code == 0 ? "no format described"
                               : name    ? std::string(name) + " - '" + FourCCToString(code) + "'"
                                         : "'" + FourCCToString(code) + "'";
    const std::string label = track->trackLabel();
    named.push_back((label.empty() ? std::string() : label + " ") + "(" + format + ")");
  }
  if (named.empty()) return;
  std::string list = named.front();
  // Puts "and" before the last name and commas between the others: three tracks read "A, B and C",
  // two read "A and B".
  for (size_t i = 1; i < named.size(); ++i) list += (i + 1 == named.size() ? " and " : ", ") + named[i];
  const bool one = named.size() == 1;
  // The flat mix needs every track: none of the sound plays.
  ShowWarningAlert((one ? "The audio track " : "The audio tracks ") + list + " cannot be played.",
                   one ? "No decoder reads its format. The movie plays without sound."
                       : "No decoder reads their formats. The movie plays without sound.");
}

void PlayerMediaXp::ShowErrorMessage(const std::string& message) {
  Zell::Log("%s", message.c_str());
  if (auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window())) window->ShowError(message);
}
