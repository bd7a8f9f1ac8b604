// The player window's displays: binding their views, the read-outs, the buttons, the placeholders, the
// full-screen controls, the scrubber and the volume bars, and the commands that change them.
#include "playback/PlayerDisplaysXp.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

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
#include "views/view/DAnimationGroup.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

using Tavrel::PlayState;

namespace {

// A tick is a ten-millionth of a second, so an estimated duration of 1.5 seconds becomes
// 15,000,000 ticks in UpdateDuration.
constexpr double kTicksPerSecondD = 10000000.0;

// Null covers two cases, a name that is not in the window and a view of another type, so callers
// need one test for both.
template <class View>
std::shared_ptr<View> Find(const PlayerDisplaysXp& player, const std::string& name) {
  return std::dynamic_pointer_cast<View>(player.FindWindowView(name));
}

// A window without this row is accepted, which spares the callers a test of their own.
void SetRowVisible(const std::shared_ptr<Zell::DBaseView>& row, bool visible) {
  if (row) row->visible_ = visible;
}

// Either button may be missing without stopping the other. The sizing titles come from the caller
// because they follow the length of the media, not the title being shown.
void ApplyReadout(const std::shared_ptr<Zell::DButtonXp>& button, const Tavrel::TimeReadout& readout,
                  const std::string& sizingTitles) {
  if (!button) return;
  button->sizingTitles_ = sizingTitles;
  button->minWidth_ = readout.minWidth;
  button->enabled_ = readout.enabled;
  button->title_ = readout.title;
}

}  // namespace

// --- The views ---

void PlayerDisplaysXp::BindDisplayViews() {
  // The lookups go through the player's window, so LoadWindow sets the window before it calls
  // this. A view that is not found stays null, and the methods below test for that.
  fpsDisplayRow_ = FindWindowView("FpsDisplayRow");
  fpsDisplay_ = Find<Zell::DStaticTextXp>(*this, "FpsDisplay");
  speedDisplayRow_ = FindWindowView("SpeedDisplayRow");
  speedDisplayIcon_ = FindWindowView("SpeedDisplayIcon");
  speedDisplayText_ = Find<Zell::DStaticTextXp>(*this, "SpeedDisplayText");
  transportControlRow_ = FindWindowView("TransportControlRow");
  transportView_ = FindWindowView("TransportView");
  // The minimum heights are read once, with 0 for a missing view. They must be known before
  // UpdateVideoViewContent runs below, since it passes them on through UpdateFlairMetrics.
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
}

// Yields null without a window, and also when the window is not a DWindowXp.
std::shared_ptr<Zell::DBaseView> PlayerDisplaysXp::FindWindowView(const std::string& name) const {
  auto window = std::dynamic_pointer_cast<Zell::DWindowXp>(Player().Window());
  return window ? window->FindViewByName(name) : nullptr;
}

// The scrubber and the volume slider each ask for a tracker of their own. BuildScrubber gives up
// when it gets none, while BuildVolumeSlider carries on without one.
std::shared_ptr<Tavrel::MouseTrackerXp> PlayerDisplaysXp::CreateMouseTracker() {
  return Zell::DCreate<Tavrel::MouseTracker>();
}

// The cast is not checked at run time. It holds only while this object is the base part of a
// living PlayerControllerXp, so it must not be used from this class's constructor or destructor.
PlayerControllerXp& PlayerDisplaysXp::Player() { return static_cast<PlayerControllerXp&>(*this); }

const PlayerControllerXp& PlayerDisplaysXp::Player() const { return static_cast<const PlayerControllerXp&>(*this); }

// Asks the window at each call instead of keeping a flag; a player without a window counts as not
// full screen.
bool PlayerDisplaysXp::WindowIsFullScreen() const {
  const std::shared_ptr<Zell::DWindowBase> window = Player().Window();
  return window && window->AsBoolForKeyPath(Zell::DWindowXp::kFullscreen);
}

// --- The read-outs ---

void PlayerDisplaysXp::UpdateTimeDisplay() {
  // One bound read-out is enough to go on, as ApplyReadout skips the other.
  if (!timecode1_ && !timecode2_) return;
  if (!Player().HasMedia()) return;
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  if (!model) return;
  std::string format = model->AsStringForKeyPath("TimeFormat");
  // Frames and time codes need a video reader, so without one the clock is shown whatever the
  // model says. Only the local copy changes; the model keeps its format.
  if (format.empty() || !Player().CurrentVideoReader()) format = kTimeFormatHmsf;
  const bool remaining = model->AsBoolForKeyPath("ShowRemainingTime");
  const MoxPtr<Quillmarsh::Mox::CVideoProperties> properties = Player().CurrentVideoProperties();
  const int64_t start = Player().StartTicks();
  const int64_t range = Player().EndTicks() - start;
  // While scrubbing the read-outs tell the time under the pointer, as the playhead shows it, not the
  // time of the nearby frame the picture has caught up to.
  const std::optional<int64_t> scrub = Player().ScrubTarget();
  const int64_t position = scrub.value_or(Player().TransportModel()->positionTicks());

  Tavrel::TimeReadouts readouts;
  if (format == kTimeFormatHmsf) {
    readouts = Tavrel::ClockReadouts(start, start + range, position, remaining);
  } else if (format == kTimeFormatFrames) {
    Tavrel::FrameReadoutInput in;
    in.start = Player().TicksToVideo(start);
    in.range = Player().TicksToVideo(range);
    in.position = Player().TicksToVideo(position);
    in.frameDuration = properties ? properties->GetFrameDuration() : 0;
    // During a scrub the picture lags behind the pointer, so the drawn frame's number would
    // contradict the position. It is left out then, and also when it is negative.
    if (!scrub && Player().FrameOnScreen().number >= 0) in.lastDrawnFrame = Player().FrameOnScreen().number;
    in.remaining = remaining;
    readouts = Tavrel::FrameReadouts(in);
  } else if (format == kTimeFormatTimeCode) {
    std::optional<Quillmarsh::Mox::CTimeCode> drawn;
    // The time code of the drawn frame is used only when its status is 0 and no scrub is going on.
    // Otherwise the optional stays empty and the read-outs have the rate and the frame index to
    // work from.
    if (!scrub && Player().FrameOnScreen().timeCodeStatus == 0) drawn = Player().FrameOnScreen().timeCode;
    std::optional<double> fps;
    int64_t index = 0;
    if (properties) {
      const auto rate = properties->GetFrameRate();
      // A zero denominator leaves the rate empty instead of dividing by it. A rate of 30000/1001
      // gives about 29.97.
      if (rate.denominator != 0) fps = double(rate.numerator) / double(rate.denominator);
      const int64_t frame = properties->GetFrameDuration();
      // Integer division gives the number of whole frames before the position: a video time of
      // 1,000 with frames of 400 gives index 2. An unknown frame duration gives 0.
      index = frame > 0 ? Player().TicksToVideo(position) / frame : 0;
    }
    readouts = Tavrel::TimeCodeReadouts(drawn, fps, index);
  } else {
    // An unknown format leaves both buttons as they were.
    return;
  }
  // Whatever they show, the read-outs keep the size of their widest form, so that nothing in the row
  // moves under the pointer when the format or the second read-out changes.
  std::optional<int64_t> totalFrames;
  // The count stays empty without a reader or a positive frame duration. A range of 90,000 in
  // video time with frames of 3,000 gives 30.
  if (Player().CurrentVideoReader() && properties && properties->GetFrameDuration() > 0)
    totalFrames = Player().TicksToVideo(range) / properties->GetFrameDuration();
  const Tavrel::ReadoutSizing sizing = Tavrel::SizeReadouts(range, totalFrames);
  // The widths replace whatever the read-outs were built with, so this has to come before
  // ApplyReadout copies them to the buttons.
  readouts.current.minWidth = sizing.width1;
  readouts.other.minWidth = sizing.width2;
  ApplyReadout(timecode1_, readouts.current, sizing.titles1);
  ApplyReadout(timecode2_, readouts.other, sizing.titles2);
}

// The row follows the visibility in the read-out, which is worked out from both the speed and the
// flag. Text and icon are set before the row is shown, so it does not appear with those of an
// earlier speed.
void PlayerDisplaysXp::UpdateSpeedDisplay(bool show) {
  const Tavrel::SpeedReadout readout = Tavrel::SpeedReadoutFor(Player().TransportModel()->playbackSpeed(), show);
  if (readout.visible) {
    if (speedDisplayText_) speedDisplayText_->text_ = readout.text;
    if (speedDisplayIcon_) speedDisplayIcon_->imageName_ = readout.imageName;
  }
  SetRowVisible(speedDisplayRow_, readout.visible);
}

// Nothing is formatted while the row is hidden, so whoever shows the row must call this
// afterwards, as ToggleFpsDisplay does. The cast drops any fraction: 29.97 reads as 29.
void PlayerDisplaysXp::UpdateFpsDisplay() {
  if (!fpsDisplay_ || !fpsDisplayRow_ || !fpsDisplayRow_->visible_()) return;
  fpsDisplay_->text_ = Zell::LocalizeFormat("%1$d fps", static_cast<int>(Player().TransportModel()->playbackFps()));
}

void PlayerDisplaysXp::UpdateMuteButton() {
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  const std::shared_ptr<Zell::DBaseView> button = FindWindowView("MuteButton");
  if (!model || !button) return;
  const bool muted = model->AsBoolForKeyPath("Mute");
  button->imageName_ = std::string(muted ? "Mute" : "Speaker");
  // The bars stay, dimmed by UpdateVolumeBars, so that the speaker keeps its place under the pointer.
  if (auto slider = FindWindowView("VolumeSlider")) slider->visible_ = true;
}

void PlayerDisplaysXp::UpdatePlayButton() {
  const std::shared_ptr<Zell::DBaseView> button = FindWindowView("PlayButton");
  if (!button) return;
  const PlayState state = Player().TransportModel()->playerState();
  // Starting and restarting count as playing, so the button offers a pause from the moment
  // playback is asked for. The other states, seeking among them, show the play image.
  const bool busy = state == PlayState::Starting || state == PlayState::Playing || state == PlayState::Restarting;
  button->imageName_ = std::string(busy ? "PauseButton" : "PlayButton");
}

void PlayerDisplaysXp::UpdateWindowTitle() {
  const std::shared_ptr<Zell::DWindowBase> window = Player().Window();
  if (!window) return;
  // Both the presentation and its asset may be missing. That case and an empty file name end
  // alike, with the application's name alone as the title.
  const std::shared_ptr<MoxAsset> asset = Player().Presentation() ? Player().Presentation()->asset() : nullptr;
  const std::string name = asset ? asset->filename() : std::string();
  window->SetStringForKeyPath(Zell::DWindowXp::kTitle, name.empty()
                                                           ? Zell::Localize("Tavrel")
                                                           : Zell::LocalizeFormat("%1$s - Tavrel", name.c_str()));
}

// --- The video view ---

void PlayerDisplaysXp::UpdateVideoViewContent() {
  if (!videoViewXp_) return;
  // Both are cleared first, so the branches below set only what applies, and a reload from video
  // to audio cannot leave the old surface behind.
  videoViewXp_->surface_ = nullptr;
  videoViewXp_->placeholderImage_ = nullptr;
  UpdateFlairMetrics();
  const std::shared_ptr<Tavrel::IPlaceholderImages> images = Tavrel::IPlaceholderImages::Instance();
  // Kept in step both ways, so that a reload that decodes hides the offer again.
  bool undecodable = false;
  if (Player().HasVideoTrack()) {
    if (Player().CurrentVideoReader()) {
      // A surface that has no properties yet is not attached. The view then stays empty until a
      // later call finds them.
      if (Player().VideoSurface() && Player().VideoSurface()->Properties())
        videoViewXp_->surface_ = Player().VideoSurface();
    } else {
      // A video track without a reader is what counts as undecodable here. Audio alone, or no
      // media at all, keeps the report view hidden.
      undecodable = true;
      if (images) videoViewXp_->placeholderImage_ = images->UnsupportedVideoImage();
    }
  } else if (Player().CurrentAudioReader()) {
    if (images) videoViewXp_->placeholderImage_ = images->AudioOnlyImage();
  }
  if (auto report = videoViewXp_->FindViewByName("ReportProblemView")) report->visible_ = undecodable;
}

void PlayerDisplaysXp::UpdateFlairMetrics() {
  if (!videoViewXp_) return;
  const bool fullScreen = WindowIsFullScreen();
  // With minimum heights of 60 for the transport view and 84 for the control row, a window gets a
  // height of 60 and a padding of 24. In full screen the row lies over the picture, so both are 0.
  videoViewXp_->flairHeight_ = fullScreen ? 0.0 : transportViewHeight_;
  videoViewXp_->flairPadding_ = fullScreen ? 0.0 : controlRowHeight_ - transportViewHeight_;
}

void PlayerDisplaysXp::OnFullScreenChanged() {
  // The idle tick may have hidden the cursor and the row before the switch. Both are restored
  // first, or a player back in its window could be left without controls.
  if (videoViewXp_) videoViewXp_->cursor_ = std::string();
  SetRowVisible(transportControlRow_, true);
  UpdateFlairMetrics();
  if (!WindowIsFullScreen()) {
    // In a window the row lies below the picture.
    if (videoViewXp_) videoViewXp_->subtitleClearance_ = 0.0;
    Player().EndFullScreenIdle();
  } else {
    Player().ShowFullScreenControls();
  }
}

// While the document is indexing, this keeps a refresh tick registered and shows the estimated
// duration. The first call after indexing has ended removes the tick and takes the exact duration.
bool PlayerDisplaysXp::UpdateDuration() {
  const auto document = Player().PlayerDocument();
  const bool indexing = document && document->IsIndexing();
  double progress = 1.0;
  if (indexing) {
    // The durations are brought up to date before the estimate is read below.
    document->UpdatePresentationDurations(true);
    progress = document->IndexingProgress();
    Player().AddTickClient(PlayerControllerXp::kTickDisplayRefresh);
  } else {
    Player().RemoveTickClient(PlayerControllerXp::kTickDisplayRefresh);
  }
  int64_t duration = 0;
  if (const std::shared_ptr<SPresentation> presentation = Player().Presentation())
    duration = indexing ? static_cast<int64_t>(presentation->estimatedDuration() * kTicksPerSecondD)
                        : presentation->durationTicks();
  Player().TransportModel()->durationTicks = duration;
  // Progress can move while the duration stays the same, and the duration's observer would not ask
  // for a redraw then. Comparing with the last shown value avoids a wash when nothing has moved.
  if (progress != shownIndexingProgress_) {
    shownIndexingProgress_ = progress;
    Player().RequestWash(PlayerControllerXp::kWashTime);
  }
  Player().CacheReaderExtents();
  return true;
}

// --- The full-screen controls ---

void PlayerDisplaysXp::ShowFullScreenControls() {
  if (!IsFullScreen()) return;
  // Each call restarts the idle time, so pointer movement in full screen keeps the controls up.
  lastPointerTime_ = Player().SystemSeconds();
  if (videoView_) videoView_->SetStringForKeyPath("Cursor", "");
  if (Player().AddTickClient(PlayerControllerXp::kTickFullScreenIdle) && videoView_) {
    // The tracker is built at the first need and then kept. After EndFullScreenIdle has detached
    // it, the next entry to full screen only attaches it again.
    if (!pointerTracker_) {
      pointerTracker_ = CreatePointerTracker();
      if (pointerTracker_)
        pointerTracker_->SetMovedCallback(Player().Weakly([](PlayerControllerXp& player) {
          if (player.IsFullScreen()) player.ShowFullScreenControls();
        }));
    }
    if (pointerTracker_ && !pointerTracker_->IsAttached()) {
      pointerTracker_->AttachToView(videoView_);
      pointerTracker_->BeginMouseTracking();
    }
  }
  if (controlsView_) {
    // The group lasts until the end of this block, so the row's appearance falls within it and the
    // subtitle clearance set below does not.
    Zell::DAnimationGroup group(0.2);
    controlsView_->SetBoolForKeyPath("Visible", true);
  }
  // The row lies over the picture's foot in full screen: subtitles move up above it while it shows.
  if (videoView_) videoView_->SetDoubleForKeyPath(Tavrel::VideoViewXp::kSubtitleClearance, controlRowHeight_);
}

// The tracker object is kept for the next time; only its tracking and its tie to the view end
// here.
void PlayerDisplaysXp::EndFullScreenIdle() {
  Player().RemoveTickClient(PlayerControllerXp::kTickFullScreenIdle);
  if (pointerTracker_) {
    pointerTracker_->EndMouseTracking();
    pointerTracker_->Detach();
  }
}

void PlayerDisplaysXp::FullScreenIdleTick() {
  if (Player().SystemSeconds() - lastPointerTime_ <= kFullScreenIdleSeconds) return;
  // The tick goes, but the tracker stays attached, so the next pointer movement can call
  // ShowFullScreenControls and start the wait again.
  Player().RemoveTickClient(PlayerControllerXp::kTickFullScreenIdle);
  // A row under the pointer stays visible, and the subtitles keep their clearance with it.
  if (controlsView_ && !(pointerTracker_ && pointerTracker_->ViewContainsMouse(controlsView_))) {
    Zell::DAnimationGroup group(1.0);
    controlsView_->SetBoolForKeyPath("Visible", false);
    if (videoView_) videoView_->SetDoubleForKeyPath(Tavrel::VideoViewXp::kSubtitleClearance, 0.0);
  }
  if (videoView_) videoView_->SetStringForKeyPath("Cursor", "None");
}

// --- The scrubber ---

bool PlayerDisplaysXp::BuildScrubber() {
  // On failure no scrubber is made, and the layout and update methods do nothing while it is null.
  auto view = Find<DesktopAnimation::AnimViewXp>(*this, "Scrubber");
  if (!view) return false;
  const std::shared_ptr<Tavrel::MouseTrackerXp> tracker = CreateMouseTracker();
  if (!tracker) return false;
  tracker->AttachToView(view);
  // The player reads the pointer from the same tracker that raises the mouse events below.
  Player().SetScrubberTracker(std::make_shared<Tavrel::MouseTrackerPointer>(tracker));
  // The reactions hold the player weakly, so the tracker does not keep it alive, and an event that
  // arrives after it has gone does nothing.
  tracker->mouseDown_.AddObserver(Player().Sharable(),
                                  Player().Weakly([](PlayerControllerXp& player) { player.BeginScrub(); }));
  tracker->mouseDragged_.AddObserver(Player().Sharable(),
                                     Player().Weakly([](PlayerControllerXp& player) { player.DragScrub(); }));
  tracker->mouseUp_.AddObserver(Player().Sharable(),
                                Player().Weakly([](PlayerControllerXp& player) { player.ReleaseScrub(); }));
  scrubber_ = std::make_shared<Tavrel::PlayerScrubber>(view, tracker);
  // The playhead and the trim marks are placed from the track's geometry, so a new frame needs the
  // layout first and then a redraw of both.
  view->AddObserver(Player().Sharable(), Zell::DBaseViewXp::kFrame, Player().Weakly([](PlayerControllerXp& player) {
    player.LayoutScrubber();
    player.RequestWash(PlayerControllerXp::kWashTime | PlayerControllerXp::kWashTrimMarks);
  }));
  LayoutScrubber();
  return true;
}

void PlayerDisplaysXp::LayoutScrubber() {
  if (scrubber_) scrubber_->Layout();
}

void PlayerDisplaysXp::UpdateScrubber() {
  if (!scrubber_) return;
  const int64_t start = Player().StartTicks();
  // The range ends at the last seekable position, not at the end of the media, so the playhead
  // reaches the right edge on the last frame.
  const int64_t range = Player().LastSeekableTicks() - start;
  const bool visible = range > 0 && Player().HasMedia();
  // While scrubbing the playhead stays under the pointer; the picture catches up.
  const int64_t position = Player().ScrubTarget().value_or(Player().TransportModel()->positionTicks());
  // With start 0 and a range of 9,600,000, position 2,400,000 gives 0.25. A transport resting at
  // the very end lies beyond the range and is held at 1.0; an empty range gives 0.0 without
  // dividing.
  const double fraction = range > 0 ? std::clamp(double(position - start) / double(range), 0.0, 1.0) : 0.0;
  // The marks are redrawn with the playhead: they are cheap, and the wash asks for both together.
  UpdateTrimMarks();
  scrubber_->Update(visible, fraction, shownIndexingProgress_);
}

void PlayerDisplaysXp::UpdateTrimMarks() {
  if (!scrubber_) return;
  const bool editing = Player().IsEditMode();
  const int64_t end = Player().LastSeekableTicks();
  const int64_t in = Player().Presentation() ? Player().Presentation()->trimIn() : 0;
  // The trim-out point lies one frame past the last frame kept. With an out point of 10,000,000
  // and frames of 400,000 ticks, the mark belongs at 9,600,000.
  const int64_t lastOut = Player().TrimOutOrDuration() - Player().VideoFrameTicks();
  scrubber_->ShowTrimMarks(Tavrel::TrimMarksLayout::Compute(editing, end, in, lastOut, scrubber_->CentreX(),
                                                            scrubber_->CentreY(), scrubber_->TrackWidth()));
}

// --- The volume slider ---

bool PlayerDisplaysXp::BuildVolumeSlider() {
  auto view = Find<DesktopAnimation::AnimViewXp>(*this, "VolumeSlider");
  if (!view) return false;
  const std::shared_ptr<Tavrel::MouseTrackerXp> tracker = CreateMouseTracker();
  // The slider is still useful without a tracker, because it goes on showing the volume; the mouse
  // handlers test for a missing tracker themselves.
  if (tracker) {
    tracker->AttachToView(view);
    tracker->mouseDown_.AddObserver(Player().Sharable(),
                                    Player().Weakly([](PlayerControllerXp& player) { player.VolumeMouseDown(); }));
    tracker->mouseDragged_.AddObserver(
        Player().Sharable(), Player().Weakly([](PlayerControllerXp& player) { player.VolumeMouseDragged(); }));
    tracker->mouseUp_.AddObserver(Player().Sharable(),
                                  Player().Weakly([](PlayerControllerXp& player) { player.VolumeMouseUp(); }));
  }
  volumeSlider_ = std::make_shared<Tavrel::PlayerVolumeSlider>(view, tracker);
  UpdateVolumeBars();
  return true;
}

bool PlayerDisplaysXp::UpdateVolumeBars() {
  if (!volumeSlider_) return true;
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  // Without a document model the bars show full volume and no mute.
  volumeSlider_->Update(model ? model->AsDoubleForKeyPath("Volume") : 1.0, model && model->AsBoolForKeyPath("Mute"));
  return true;
}

void PlayerDisplaysXp::VolumeMouseDown() {
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  if (!volumeSlider_ || !volumeSlider_->Tracker() || !model || !Player().HasMedia()) return;
  if (model->AsBoolForKeyPath("Mute")) return;
  const std::shared_ptr<Tavrel::MouseTrackerXp>& tracker = volumeSlider_->Tracker();
  // The capture also records that the press was accepted: VolumeMouseUp ignores a release without
  // it, such as one that follows a press while muted.
  tracker->BeginMouseCapture();
  model->SetDoubleForKeyPath("Volume", tracker->NormalizedLocationInView(0.0, 0.0).x);
}

void PlayerDisplaysXp::VolumeMouseDragged() {
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  if (!volumeSlider_ || !volumeSlider_->Tracker() || !model) return;
  model->SetDoubleForKeyPath("Volume", volumeSlider_->Tracker()->NormalizedLocationInView(0.0, 0.0).x);
}

void PlayerDisplaysXp::VolumeMouseUp() {
  if (!volumeSlider_ || !volumeSlider_->Tracker()) return;
  const std::shared_ptr<Tavrel::MouseTrackerXp>& tracker = volumeSlider_->Tracker();
  if (!tracker->IsCapturing()) return;
  // The model may have gone since the press, so only the last volume change depends on it; the
  // capture ends either way.
  if (const std::shared_ptr<Zell::DObject> model = Player().DocumentModel())
    model->SetDoubleForKeyPath("Volume", tracker->NormalizedLocationInView(0.0, 0.0).x);
  tracker->EndMouseCapture();
}

// --- The commands ---

void PlayerDisplaysXp::ToggleFpsDisplay() {
  // The row is switched before the text is updated, because UpdateFpsDisplay skips a hidden row
  // and the rate would otherwise appear out of date.
  if (fpsDisplayRow_) fpsDisplayRow_->visible_ = !fpsDisplayRow_->visible_();
  UpdateFpsDisplay();
}

bool PlayerDisplaysXp::IsFpsDisplayVisible() const { return fpsDisplayRow_ && fpsDisplayRow_->visible_(); }

void PlayerDisplaysXp::CycleTimeFormat() {
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  if (!model) return;
  // Without video only the clock has a meaning, and the preference keeps the user's choice.
  if (!Player().CurrentVideoReader()) {
    model->SetStringForKeyPath("TimeFormat", kTimeFormatHmsf);
    return;
  }
  std::string current = model->AsStringForKeyPath("TimeFormat");
  // An empty format counts as the clock, as it does in UpdateTimeDisplay, so the first change goes
  // on to frames.
  if (current.empty()) current = kTimeFormatHmsf;
  // The order is clock, frames, time code and back to the clock; an unknown format also leads to
  // the clock.
  const std::string next = current == kTimeFormatHmsf     ? kTimeFormatFrames
                           : current == kTimeFormatFrames ? kTimeFormatTimeCode
                                                          : kTimeFormatHmsf;
  model->SetStringForKeyPath("TimeFormat", next);
  // The model already has the new format, so missing preferences do not stop the change in this
  // player.
  if (const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs())
    preferences->SetStringForKeyPath(kDefaultTimeFormat, next);
}

void PlayerDisplaysXp::ToggleRemainingTime() {
  const std::shared_ptr<Zell::DObject> model = Player().DocumentModel();
  if (!model) return;
  // The new value is taken from the model, not from the preferences, and then written to both so
  // that they agree.
  const bool shown = !model->AsBoolForKeyPath("ShowRemainingTime");
  model->SetBoolForKeyPath("ShowRemainingTime", shown);
  if (const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs())
    preferences->SetBoolForKeyPath(kDefaultShowRemainingTime, shown);
}
