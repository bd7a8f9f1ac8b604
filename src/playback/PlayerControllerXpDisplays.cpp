// The player window's displays: loading the window and binding its views, the read-outs, the buttons,
// the placeholders, the scrubber and the volume bars, and the commands that change them.
#include <algorithm>
#include <cmath>

#include "animation/core/SmartTransaction.h"
#include "animation/view/AnimViewXp.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "playback/PlayerControllerXp.h"
#include "playback/display/PlayerReadouts.h"
#include "playback/display/TrimMarksLayout.h"
#include "playback/window/MouseTrackerPointer.h"
#include "playback/window/PlayerScrubber.h"
#include "playback/window/PlayerVolumeSlider.h"
#include "video/view/VideoViewXp.h"
#include "views/controls/DButtonXp.h"
#include "views/controls/DStaticTextXp.h"
#include "playback/IPlaceholderImages.h"
#include "playback/IPlayerDocument.h"
#include "views/trackers/MouseTracker.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

using Tavrel::PlayState;

namespace {

// Converts the presentation's estimated duration, which is in seconds, into the ticks of the
// transport model.
constexpr double kTicksPerSecondD = 10000000.0;
const std::string kPlayerTemplate = "Player";
const std::string kCloseCommand = "cmd_close";

// A missing view and a view of another type both come back as null, so callers need only one test.
template <class View>
std::shared_ptr<View> Find(const PlayerControllerXp& player, const std::string& name) {
  return std::dynamic_pointer_cast<View>(player.FindWindowView(name));
}

// A template may leave out either timecode button, so a null one is passed over.
void ApplyReadout(const std::shared_ptr<Zell::DButtonXp>& button, const Tavrel::TimeReadout& readout) {
  if (!button) return;
  button->minWidth_ = readout.minWidth;
  button->enabled_ = readout.enabled;
  button->title_ = readout.title;
}

}  // namespace

// --- Loading the window ---

void PlayerControllerXp::LoadWindow() {
  std::shared_ptr<Zell::DWindow> window = Zell::DWindow::CreateFromTemplate(kPlayerTemplate);
  // Without the template (it failed to load, or none is registered) the player runs without a window.
  if (!window) return;
  // The window has to be set before the lookups below, because FindWindowView searches whatever
  // Window() returns.
  SetWindow(window);
  InstallCloseCommand();
  InstallKeyHandlers();
  AttachWindowCallbacks();

  fpsDisplayRow_ = FindWindowView("FpsDisplayRow");
  fpsDisplay_ = Find<Zell::DStaticTextXp>(*this, "FpsDisplay");
  speedDisplayRow_ = FindWindowView("SpeedDisplayRow");
  speedDisplayIcon_ = FindWindowView("SpeedDisplayIcon");
  speedDisplayText_ = Find<Zell::DStaticTextXp>(*this, "SpeedDisplayText");
  transportControlRow_ = FindWindowView("TransportControlRow");
  transportView_ = FindWindowView("TransportView");
  // The heights are kept from the template for UpdateFlairMetrics. They must be read before
  // UpdateVideoViewContent runs below, since that call already uses them.
  transportViewHeight_ = transportView_ ? transportView_->minHeight_() : 0.0;
  controlRowHeight_ = transportControlRow_ ? transportControlRow_->minHeight_() : 0.0;

  videoViewXp_ = Find<Tavrel::VideoViewXp>(*this, "VideoView");
  // The full-screen auto-hide moves the cursor of the video view and hides the control row.
  SetViews(videoViewXp_, transportControlRow_);
  UpdateVideoViewContent();

  timecode1_ = Find<Zell::DButtonXp>(*this, "Timecode1");
  timecode2_ = Find<Zell::DButtonXp>(*this, "Timecode2");

  BuildScrubber();
  BuildVolumeSlider();

  window->AddObserver(Sharable(), Zell::DWindowXp::kFullscreen,
                      Weakly([](PlayerControllerXp& player) { player.OnFullScreenChanged(); }));
}

void PlayerControllerXp::InstallCloseCommand() {
  SetAction(kCloseCommand, Weakly([](PlayerControllerXp& player) { player.TryToClose(); }));
}

// Gives null without a window or with one of another kind, which is why the update methods test
// each view and can run with no window loaded.
std::shared_ptr<Zell::DBaseView> PlayerControllerXp::FindWindowView(const std::string& name) const {
  auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Window());
  return window ? window->FindViewByName(name) : nullptr;
}

std::shared_ptr<Tavrel::MouseTrackerXp> PlayerControllerXp::CreateMouseTracker() {
  return Zell::DCreate<Tavrel::MouseTracker>();
}

// The document is held weakly; null covers both a document that is gone and one that does not
// offer the player interface.
std::shared_ptr<Tavrel::IPlayerDocument> PlayerControllerXp::PlayerDocument() const {
  return std::dynamic_pointer_cast<Tavrel::IPlayerDocument>(documentObject_.lock());
}

bool PlayerControllerXp::IsDocumentIndexing() const {
  const auto document = PlayerDocument();
  return document && document->IsIndexing();
}

// Having no window counts as not being full screen.
bool PlayerControllerXp::WindowIsFullScreen() const {
  const std::shared_ptr<Zell::DWindowBase> window = Window();
  return window && window->AsBoolForKeyPath(Zell::DWindowXp::kFullscreen);
}

void PlayerControllerXp::SetRowVisible(const std::shared_ptr<Zell::DBaseView>& row, bool visible) {
  if (row) row->visible_ = visible;
}

// --- The read-outs ---

void PlayerControllerXp::UpdateTimeDisplay() {
  // Works out both read-outs in one of three formats and applies them to the two buttons. One
  // button is enough to go on; with neither there is nothing to show.
  if (!timecode1_ && !timecode2_) return;
  if (!HasMedia()) return;
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (!model) return;
  std::string format = model->AsStringForKeyPath("TimeFormat");
  // Frames and time codes need the video reader, so without one the clock is shown, as it is for
  // an unset format. The model's own setting is not changed here.
  if (format.empty() || !videoReader_) format = kTimeFormatHmsf;
  const bool remaining = model->AsBoolForKeyPath("ShowRemainingTime");
  const int64_t start = StartTicks();
  const int64_t range = EndTicks() - start;
  const int64_t position = transportModel_->positionTicks();

  Tavrel::TimeReadouts readouts;
  if (format == kTimeFormatHmsf) {
    // The clock works in ticks and takes the end as a position; the frame read-out below takes a
    // range in the video's own units instead.
    readouts = Tavrel::ClockReadouts(start, start + range, position, transportModel_->frameDurationTicks(), remaining);
  } else if (format == kTimeFormatFrames) {
    Tavrel::FrameReadoutInput in;
    in.start = TicksToVideo(start);
    in.range = TicksToVideo(range);
    in.position = TicksToVideo(position);
    in.frameDuration = videoProperties_ ? videoProperties_->GetFrameDuration() : 0;
    // A negative number means no frame is on screen, and lastDrawnFrame is then left unset.
    if (video_.OnScreen().number >= 0) in.lastDrawnFrame = video_.OnScreen().number;
    in.remaining = remaining;
    readouts = Tavrel::FrameReadouts(in);
  } else if (format == kTimeFormatTimeCode) {
    std::optional<Quillmarsh::Mox::CTimeCode> drawn;
    // The time code of the drawn frame is passed on only when its status is 0; otherwise the
    // read-out has to do with the rate and the index.
    if (video_.OnScreen().timeCodeStatus == 0) drawn = video_.OnScreen().timeCode;
    std::optional<double> fps;
    int64_t index = 0;
    if (videoProperties_) {
      const auto rate = videoProperties_->GetFrameRate();
      // A rate of 30000/1001 gives about 29.97. A zero denominator leaves fps unset rather than
      // dividing by it.
      if (rate.denominator != 0) fps = double(rate.numerator) / double(rate.denominator);
      const int64_t frame = videoProperties_->GetFrameDuration();
      // Whole frames before the position: 3003 units with a frame duration of 1001 give index 3. A
      // duration of zero gives index 0.
      index = frame > 0 ? TicksToVideo(position) / frame : 0;
    }
    readouts = Tavrel::TimeCodeReadouts(drawn, fps, index);
  } else {
    // An unknown format leaves the buttons as they last were.
    return;
  }
  ApplyReadout(timecode1_, readouts.current);
  ApplyReadout(timecode2_, readouts.other);
}

// The text and icon are set before the row appears, so it does not show the previous speed; when
// the row is to be hidden they are left alone.
void PlayerControllerXp::UpdateSpeedDisplay(bool show) {
  const Tavrel::SpeedReadout readout = Tavrel::SpeedReadoutFor(transportModel_->playbackSpeed(), show);
  if (readout.visible) {
    if (speedDisplayText_) speedDisplayText_->text_ = readout.text;
    if (speedDisplayIcon_) speedDisplayIcon_->imageName_ = readout.imageName;
  }
  SetRowVisible(speedDisplayRow_, readout.visible);
}

void PlayerControllerXp::UpdateFpsDisplay() {
  // A hidden row is not kept up to date, so whoever shows it must call this afterwards, as
  // ToggleFpsDisplay does.
  if (!fpsDisplay_ || !fpsDisplayRow_ || !fpsDisplayRow_->visible_()) return;
  // The cast drops the fraction, so 29.97 reads as 29 fps.
  fpsDisplay_->text_ = Zell::LocalizeFormat("%1$d fps", static_cast<int>(transportModel_->playbackFps()));
}

void PlayerControllerXp::UpdateMuteButton() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  const std::shared_ptr<Zell::DBaseView> button = FindWindowView("MuteButton");
  if (!model || !button) return;
  const bool muted = model->AsBoolForKeyPath("Mute");
  button->imageName_ = std::string(muted ? "Mute" : "Speaker");
  // The slider is hidden while muted, in step with VolumeMouseDown, which refuses a press in that
  // state.
  if (auto slider = FindWindowView("VolumeSlider")) slider->visible_ = !muted;
}

void PlayerControllerXp::UpdatePlayButton() {
  const std::shared_ptr<Zell::DBaseView> button = FindWindowView("PlayButton");
  if (!button) return;
  const PlayState state = transportModel_->playerState();
  // Starting and restarting count as playing, so the button already offers pause while playback is
  // getting under way.
  const bool busy = state == PlayState::Starting || state == PlayState::Playing || state == PlayState::Restarting;
  button->imageName_ = std::string(busy ? "PauseButton" : "PlayButton");
}

void PlayerControllerXp::UpdateWindowTitle() {
  const std::shared_ptr<Zell::DWindowBase> window = Window();
  if (!window) return;
  const std::shared_ptr<MoxAsset> asset = presentation_ ? presentation_->asset() : nullptr;
  // No presentation, no asset and an empty file name all end in the plain title without a name.
  const std::string name = asset ? asset->filename() : std::string();
  window->SetStringForKeyPath(Zell::DWindowXp::kTitle, name.empty()
                                                           ? Zell::Localize("Tavrel")
                                                           : Zell::LocalizeFormat("%1$s - Tavrel", name.c_str()));
}

// --- The video view ---

void PlayerControllerXp::UpdateVideoViewContent() {
  if (!videoViewXp_) return;
  // Both are cleared first, so that the view never keeps a surface or image from the previous
  // media; at most one of the two is set again below.
  videoViewXp_->surface_ = nullptr;
  videoViewXp_->placeholderImage_ = nullptr;
  UpdateFlairMetrics();
  const std::shared_ptr<Tavrel::IPlaceholderImages> images = Tavrel::IPlaceholderImages::Instance();
  // Kept in step both ways, so that a reload that decodes hides the offer again.
  bool undecodable = false;
  if (HasVideoTrack()) {
    if (videoReader_) {
      // A surface without properties is not attached, and the view then stays empty with no
      // placeholder, since the video does have a reader.
      if (videoSurface_ && videoSurface_->Properties()) videoViewXp_->surface_ = videoSurface_;
    } else {
      undecodable = true;
      if (images) videoViewXp_->placeholderImage_ = images->UnsupportedVideoImage();
    }
  } else if (CurrentAudioReader()) {
    if (images) videoViewXp_->placeholderImage_ = images->AudioOnlyImage();
  }
  if (auto report = videoViewXp_->FindViewByName("ReportProblemView")) report->visible_ = undecodable;
}

// In a window the two values add up to the height of the control row: a row of 40 with a transport
// view of 28 gives height 28 and padding 12. In full screen both are zero.
void PlayerControllerXp::UpdateFlairMetrics() {
  if (!videoViewXp_) return;
  const bool fullScreen = WindowIsFullScreen();
  videoViewXp_->flairHeight_ = fullScreen ? 0.0 : transportViewHeight_;
  videoViewXp_->flairPadding_ = fullScreen ? 0.0 : controlRowHeight_ - transportViewHeight_;
}

void PlayerControllerXp::OnFullScreenChanged() {
  // The auto-hide may have changed the cursor and hidden the row, so both are restored on every
  // change, in either direction, before the two cases part.
  if (videoViewXp_) videoViewXp_->cursor_ = std::string();
  SetRowVisible(transportControlRow_, true);
  UpdateFlairMetrics();
  if (!WindowIsFullScreen()) {
    // In a window the row lies below the picture.
    if (videoViewXp_) videoViewXp_->subtitleClearance_ = 0.0;
    // Outside full screen nothing should hide the controls, so the idle tick is removed and the
    // pointer tracker stops tracking before it is detached.
    RemoveTickClient(kTickFullScreenIdle);
    if (pointerTracker_) {
      pointerTracker_->EndMouseTracking();
      pointerTracker_->Detach();
    }
  } else {
    ShowFullScreenControls();
  }
}

// Brings the transport's duration up to date, from an estimate while the document is indexing and
// from the exact ticks afterwards. It also starts and stops the display refresh tick, which is
// wanted only during indexing.
bool PlayerControllerXp::UpdateDuration() {
  const auto document = PlayerDocument();
  const bool indexing = document && document->IsIndexing();
  double progress = 1.0;
  if (indexing) {
    // The durations are refreshed before estimatedDuration is read below, so that the estimate
    // reflects the indexing done so far.
    document->UpdatePresentationDurations(true);
    progress = document->IndexingProgress();
    AddTickClient(kTickDisplayRefresh);
  } else {
    RemoveTickClient(kTickDisplayRefresh);
  }
  int64_t duration = 0;
  // An estimate of 2.5 seconds becomes 25,000,000 ticks. Without a presentation the duration is 0.
  if (presentation_)
    duration = indexing ? static_cast<int64_t>(presentation_->estimatedDuration() * kTicksPerSecondD)
                        : presentation_->durationTicks();
  transportModel_->durationTicks = duration;
  // UpdateScrubber draws the stored progress, so a redraw is asked for only when the value has
  // changed.
  if (progress != shownIndexingProgress_) {
    shownIndexingProgress_ = progress;
    RequestWash(kWashTime);
  }
  CacheReaderExtents();
  return true;
}

// --- The scrubber ---

bool PlayerControllerXp::BuildScrubber() {
  // Without the view or a tracker no scrubber is made and the result is false; the other scrubber
  // methods test for that and do nothing.
  auto view = Find<DesktopAnimation::AnimViewXp>(*this, "Scrubber");
  if (!view) return false;
  const std::shared_ptr<Tavrel::MouseTrackerXp> tracker = CreateMouseTracker();
  if (!tracker) return false;
  tracker->AttachToView(view);
  // The shared scrubbing code reads the pointer through this wrapper, while the three observers
  // below tell it when a press, drag or release happens.
  SetScrubberTracker(std::make_shared<Tavrel::MouseTrackerPointer>(tracker));
  tracker->mouseDown_.AddObserver(Sharable(), Weakly([](PlayerControllerXp& player) { player.BeginScrub(); }));
  tracker->mouseDragged_.AddObserver(Sharable(), Weakly([](PlayerControllerXp& player) { player.DragScrub(); }));
  tracker->mouseUp_.AddObserver(Sharable(), Weakly([](PlayerControllerXp& player) { player.ReleaseScrub(); }));
  scrubber_ = std::make_shared<Tavrel::PlayerScrubber>(view, tracker);
  // A new frame size moves the track, so the layout is redone first and then the playhead and trim
  // marks are redrawn against it.
  view->AddObserver(Sharable(), Zell::DBaseViewXp::kFrame, Weakly([](PlayerControllerXp& player) {
                      player.LayoutScrubber();
                      player.RequestWash(kWashTime | kWashTrimMarks);
                    }));
  // Lays the scrubber out once now, without waiting for the frame to change.
  LayoutScrubber();
  return true;
}

void PlayerControllerXp::LayoutScrubber() {
  if (scrubber_) scrubber_->Layout();
}

void PlayerControllerXp::UpdateScrubber() {
  if (!scrubber_) return;
  const int64_t start = StartTicks();
  // The range ends at the last seekable position, so the playhead reaches the right end there.
  // With a start of 0 and a last position of 90, position 45 gives 0.5.
  const int64_t range = LastSeekableTicks() - start;
  const bool visible = range > 0 && HasMedia();
  // An empty range gives 0 and avoids dividing by zero; positions outside the range are held to
  // the ends of the track.
  const double fraction =
      range > 0 ? std::clamp(double(transportModel_->positionTicks() - start) / double(range), 0.0, 1.0) : 0.0;
  // The marks are redrawn with the playhead: they are cheap, and the wash asks for both together.
  UpdateTrimMarks();
  scrubber_->Update(visible, fraction, shownIndexingProgress_);
}

void PlayerControllerXp::UpdateTrimMarks() {
  if (!scrubber_) return;
  // Outside edit mode the marks are still computed and passed on, with editing false, so leaving
  // the mode also reaches the scrubber.
  const bool editing = presentation_ && editMode_ == kEditMode;
  const int64_t end = LastSeekableTicks();
  const int64_t in = presentation_ ? presentation_->trimIn() : 0;
  // The out mark stands one frame before the trim-out point: an out of 100,000,000 ticks with
  // frames of 400,000 puts it at 99,600,000.
  const int64_t lastOut = TrimOutOrDuration() - VideoFrameTicks();
  scrubber_->ShowTrimMarks(Tavrel::TrimMarksLayout::Compute(editing, end, in, lastOut, scrubber_->CentreX(),
                                                            scrubber_->CentreY(), scrubber_->TrackWidth()));
}

// Tests the pointer's present location against one handle. No value is returned when there is no
// scrubber or tracker to ask.
std::optional<double> PlayerControllerXp::HitTrimHandle(TrimHandle handle) {
  if (!scrubber_ || !scrubber_->Tracker()) return std::nullopt;
  return scrubber_->HitTrimHandle(handle == TrimHandle::In, scrubber_->Tracker()->MouseLocationInView());
}

// --- The volume slider ---

bool PlayerControllerXp::BuildVolumeSlider() {
  auto view = Find<DesktopAnimation::AnimViewXp>(*this, "VolumeSlider");
  if (!view) return false;
  const std::shared_ptr<Tavrel::MouseTrackerXp> tracker = CreateMouseTracker();
  // Unlike the scrubber, the slider is built even without a tracker: the bars still show the
  // volume, and the mouse handlers return early.
  if (tracker) {
    tracker->AttachToView(view);
    tracker->mouseDown_.AddObserver(Sharable(), Weakly([](PlayerControllerXp& player) { player.VolumeMouseDown(); }));
    tracker->mouseDragged_.AddObserver(Sharable(),
                                       Weakly([](PlayerControllerXp& player) { player.VolumeMouseDragged(); }));
    tracker->mouseUp_.AddObserver(Sharable(), Weakly([](PlayerControllerXp& player) { player.VolumeMouseUp(); }));
  }
  volumeSlider_ = std::make_shared<Tavrel::PlayerVolumeSlider>(view, tracker);
  UpdateVolumeBars();
  return true;
}

bool PlayerControllerXp::UpdateVolumeBars() {
  if (!volumeSlider_) return true;
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  // Without a document model the bars show full volume, unmuted.
  volumeSlider_->Update(model ? model->AsDoubleForKeyPath("Volume") : 1.0, model && model->AsBoolForKeyPath("Mute"));
  return true;
}

// A press writes the volume to the model and does not draw the bars itself. It is ignored while
// muted or without media, and then no capture is taken, which VolumeMouseUp relies on.
void PlayerControllerXp::VolumeMouseDown() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (!volumeSlider_ || !volumeSlider_->Tracker() || !model || !HasMedia()) return;
  if (model->AsBoolForKeyPath("Mute")) return;
  const std::shared_ptr<Tavrel::MouseTrackerXp>& tracker = volumeSlider_->Tracker();
  tracker->BeginMouseCapture();
  model->SetDoubleForKeyPath("Volume", tracker->NormalizedLocationInView(0.0, 0.0).x);
}

void PlayerControllerXp::VolumeMouseDragged() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (!volumeSlider_ || !volumeSlider_->Tracker() || !model) return;
  model->SetDoubleForKeyPath("Volume", volumeSlider_->Tracker()->NormalizedLocationInView(0.0, 0.0).x);
}

void PlayerControllerXp::VolumeMouseUp() {
  if (!volumeSlider_ || !volumeSlider_->Tracker()) return;
  const std::shared_ptr<Tavrel::MouseTrackerXp>& tracker = volumeSlider_->Tracker();
  // No capture means the press was refused, so the release must not change the volume either.
  if (!tracker->IsCapturing()) return;
  if (const std::shared_ptr<Zell::DObject> model = DocumentModel())
    model->SetDoubleForKeyPath("Volume", tracker->NormalizedLocationInView(0.0, 0.0).x);
  // The capture ends even when the model has gone since the press; otherwise the mouse would stay
  // captured.
  tracker->EndMouseCapture();
}

// --- The commands ---

void PlayerControllerXp::ToggleFpsDisplay() {
  // The row is switched first, because UpdateFpsDisplay returns early for a hidden row and fills
  // in the text only once it is showing.
  if (fpsDisplayRow_) fpsDisplayRow_->visible_ = !fpsDisplayRow_->visible_();
  UpdateFpsDisplay();
}

bool PlayerControllerXp::IsFpsDisplayVisible() const { return fpsDisplayRow_ && fpsDisplayRow_->visible_(); }

void PlayerControllerXp::CycleTimeFormat() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (!model) return;
  // Without video only the clock has a meaning, and the preference keeps the user's choice.
  if (!videoReader_) {
    model->SetStringForKeyPath("TimeFormat", kTimeFormatHmsf);
    return;
  }
  std::string current = model->AsStringForKeyPath("TimeFormat");
  // An unset format counts as the clock, as in UpdateTimeDisplay, so the first step from it leads
  // to frames.
  if (current.empty()) current = kTimeFormatHmsf;
  // The order is clock, frames, time code and back to the clock; an unknown value also returns to
  // the clock.
  const std::string next = current == kTimeFormatHmsf     ? kTimeFormatFrames
                           : current == kTimeFormatFrames ? kTimeFormatTimeCode
                                                          : kTimeFormatHmsf;
  model->SetStringForKeyPath("TimeFormat", next);
  // The choice goes to the document first and then to the preferences; without preferences the
  // document still changes.
  if (const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs())
    preferences->SetStringForKeyPath(kDefaultTimeFormat, next);
}

void PlayerControllerXp::ToggleRemainingTime() {
  const std::shared_ptr<Zell::DObject> model = DocumentModel();
  if (!model) return;
  // The new value is worked out once from the document, so the document and the preference get the
  // same one even if they differed before.
  const bool shown = !model->AsBoolForKeyPath("ShowRemainingTime");
  model->SetBoolForKeyPath("ShowRemainingTime", shown);
  if (const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs())
    preferences->SetBoolForKeyPath(kDefaultShowRemainingTime, shown);
}
