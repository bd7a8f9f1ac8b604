// The meters themselves: their layers, the rebuild over the presentation's channels, the layout of
// rows and track groups, the level ballistics, and the labels and button images.

#include <algorithm>
#include <cmath>
#include <string>

#include "animation/core/SmartTransaction.h"
#include "animation/core/Time.h"
#include "animation/layer/Layer.h"
#include "animation/layer/TextLayer.h"
#include "animation/view/AnimView.h"
#include "core/util/Localize.h"
#include "media/presentation/AudioChannelMatrix.h"
#include "media/presentation/SPresentation.h"
#include "media/tables/AudioChannelLabels.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"
#include "shell/meters/MeterWindowController.h"

using DesktopAnimation::Layer;
using DesktopAnimation::TextLayer;

namespace {

const Zell::DColor kNumberColor(0.45, 0.45, 0.45, 1.0);
const Zell::DColor kLabelColor(0.75, 0.75, 0.75, 1.0);
const Zell::DColor kOutlineColor(0.4, 0.4, 0.4, 1.0);
const Zell::DColor kTrackLabelBackground(0.3, 0.3, 0.3, 1.0);
const Zell::DColor kGreen(0.0, 1.0, 0.0, 1.0);
const Zell::DColor kYellow(1.0, 1.0, 0.0, 1.0);
const Zell::DColor kRed(1.0, 0.0, 0.0, 1.0);
const Zell::DColor kWhite(1.0, 1.0, 1.0, 1.0);
constexpr float kFontSize = 10.0f;
constexpr float kCornerRadius = 5.0f;
// Bars grow to the right from the frame's left edge.
const Zell::DPoint kLeftMiddle(0.0, 0.5);

std::shared_ptr<TextLayer> MakeText(const Zell::DColor& colour, bool centred) {
  auto text = std::make_shared<TextLayer>();
  text->SetFontSize(kFontSize);
  text->SetAnimatableValue(text->foregroundColor, colour);
  if (centred) text->SetAlignment(DesktopAnimation::TextAlignment::Center);
  return text;
}

std::shared_ptr<Layer> MakeBar(const Zell::DColor& colour) {
  auto bar = std::make_shared<Layer>();
  bar->SetBackgroundColor(colour);
  bar->SetAnchorPoint(kLeftMiddle);
  return bar;
}

std::shared_ptr<Layer> MakeButton() {
  auto button = std::make_shared<Layer>();
  button->SetContentsGravity(DesktopAnimation::ContentsGravity::Center);
  return button;
}

void SetText(TextLayer& layer, std::string text) { layer.SetAnimatableValue(layer.text, std::move(text)); }

// The bounds start at zero, so x and y say where the layer's anchor point goes: the middle of the
// left edge for the bars from MakeBar, the centre for the layers that PlaceRow sets.
void Place(Layer& layer, double width, double height, double x, double y) {
  layer.SetBounds(Zell::DRect(0.0, 0.0, width, height));
  layer.SetPosition(Zell::DPoint(x, y));
}

// Level + 72 in whole decibels, half away from zero, within 0..78; NaN and anything down to minus
// infinity give 0.
double DisplayedValue(double level) {
  // The order of the tests matters: NaN fails both comparisons and falls to 0. A level of -20.4
  // becomes 51.6 and rounds to 52; a level of 6 or more stops at 78.
  const double value = std::round(level - MeterWindowController::kFloorDecibels);
  if (value >= MeterWindowController::kDisplayedRange) return MeterWindowController::kDisplayedRange;
  return value > 0.0 ? value : 0.0;
}

}  // namespace

std::vector<std::shared_ptr<Layer>> MeterWindowController::ChannelMeter::Layers() const {
  // ShowMeter and HideMeter both walk this list, so a layer missing here would be neither attached
  // to the root nor taken off it.
  return {numberText, soloButton, muteButton, greenBar, yellowBar, redBar, peakMarker, frame, labelText};
}

// Builds the layers without attaching them; RebuildMeterTracks does that through ShowMeter. Sizes
// come from PlaceRow and ApplyLevel, apart from the peak marker, which ApplyLevel moves but does
// not size.
MeterWindowController::ChannelMeter MeterWindowController::CreateChannelMeter() {
  DesktopAnimation::SmartTransaction quiet(true);
  ChannelMeter meter;
  meter.numberText = MakeText(kNumberColor, true);
  meter.soloButton = MakeButton();
  meter.muteButton = MakeButton();
  meter.greenBar = MakeBar(kGreen);
  meter.yellowBar = MakeBar(kYellow);
  meter.redBar = MakeBar(kRed);
  meter.peakMarker = std::make_shared<Layer>();
  meter.peakMarker->SetBounds(Zell::DRect(0.0, 0.0, 3.0, 14.0));
  meter.frame = std::make_shared<Layer>();
  meter.frame->SetBorderColor(kOutlineColor);
  meter.frame->SetBorderWidth(1.0f);
  meter.labelText = MakeText(kLabelColor, false);
  return meter;
}

std::size_t MeterWindowController::ShownMeterCount() const {
  return static_cast<std::size_t>(
      std::count_if(meters_.begin(), meters_.end(), [](const ChannelMeter& meter) { return meter.shown; }));
}

void MeterWindowController::ShowMeter(ChannelMeter& meter) {
  for (const auto& layer : meter.Layers()) rootLayer_->AddChild(layer);
  meter.shown = true;
}

void MeterWindowController::HideMeter(ChannelMeter& meter) {
  for (const auto& layer : meter.Layers()) rootLayer_->RemoveChild(layer);
  meter.shown = false;
}

// --- Rebuilding ---

void MeterWindowController::RebuildMeterTracks() {
  if (!rootLayer_) return;
  std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
  if (presentation_) tracks = presentation_->audioTracks();
  std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  for (const auto& track : tracks) {
    if (!track) continue;
    const std::string name = track->trackLabel();
    for (const auto& channel : track->channels()) {
      if (!channel) continue;
      // The channels of all tracks go into one flat list, so each is stamped with its track's
      // name; it is read back below as trackName, which LayoutMeters uses to tell the groups
      // apart.
      channel->SetStringForKeyPath(kMeterTrackKey, name);
      channels.push_back(channel);
    }
  }

  DesktopAnimation::SmartTransaction quiet(true);
  const std::size_t count = channels.size();
  // Meters beyond the channel count are hidden, not destroyed: going from 8 channels to 2 hides
  // meters 2 to 7, and a later rebuild can show them again.
  for (std::size_t i = count; i < meters_.size(); ++i) {
    if (meters_[i].shown) HideMeter(meters_[i]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    // i rises by one, so a single push_back is enough. It may move the vector's elements, which is
    // why the reference is taken only afterwards.
    if (meters_.size() <= i) meters_.push_back(CreateChannelMeter());
    ChannelMeter& meter = meters_[i];
    if (!meter.shown) ShowMeter(meter);
    meter.trackName = channels[i]->AsStringForKeyPath(kMeterTrackKey);
    meter.channel = channels[i]->channel();
    meter.label = static_cast<std::int32_t>(channels[i]->label());
    // The displayed level stays, so that a rebuild while playing does not drop the bars.
    meter.fraction = 0.0;
    meter.peakStart = 0.0;
    meter.peak = 0.0;
    meter.peakTime = 0.0;
  }

  // Labels and boxes are made anew each time. They must leave the root before the vectors are
  // cleared, as these hold the pointers needed to remove them.
  for (const auto& label : trackLabels_) rootLayer_->RemoveChild(label);
  for (const auto& box : trackBoxes_) rootLayer_->RemoveChild(box);
  trackLabels_.clear();
  trackBoxes_.clear();
  for (const auto& track : tracks) {
    if (!track) continue;
    auto label = MakeText(kLabelColor, true);
    label->SetBackgroundColor(kTrackLabelBackground);
    label->SetCornerRadius(kCornerRadius);
    SetText(*label, track->trackLabel());
    auto box = std::make_shared<Layer>();
    box->SetBorderColor(kOutlineColor);
    box->SetBorderWidth(1.0f);
    box->SetCornerRadius(kCornerRadius);
    rootLayer_->AddChild(label);
    rootLayer_->AddChild(box);
    trackLabels_.push_back(label);
    trackBoxes_.push_back(box);
  }
  LayoutMeters();
}

// --- Layout ---

double MeterWindowController::MeterLength(double viewWidth) { return std::max(0.0, viewWidth - kFixedColumns); }

void MeterWindowController::LayoutMeters() {
  if (!meterView_ || !rootLayer_) return;
  const Zell::DSize size = meterView_->frame_().size;
  // Written as negated comparisons so that NaN is turned away too. A view without a size keeps its
  // old layout, and its levels are not updated from here.
  if (!(size.width > 0.0) || !(size.height > 0.0)) return;
  DesktopAnimation::SmartTransaction quiet(true);
  const double length = MeterLength(size.width);
  // y is the centre of a row and groupTop the upper edge of a group. Rows are 16 high and 20
  // apart, so the first covers 10 to 26. A group of two ends at 46, the next begins at 50 and its
  // first row is centred on 58, which keeps boxes and rows in step.
  double y = 18.0;
  double groupTop = 10.0;
  int rows = 0;
  std::size_t group = 0;
  // The first shown meter's track opens the first group; without one there is no group to open.
  const ChannelMeter* first = nullptr;
  for (const ChannelMeter& meter : meters_) {
    if (meter.shown) {
      first = &meter;
      break;
    }
  }
  std::string current = first ? first->trackName : std::string();
  for (const ChannelMeter& meter : meters_) {
    if (!meter.shown) continue;
    if (meter.trackName != current) {
      LayoutTrackLabel(group, rows, groupTop);
      LayoutTrackBox(group, rows, groupTop);
      ++group;
      rows = 0;
      current = meter.trackName;
    }
    ++rows;
    PlaceRow(meter, y, length);
    y += 20.0;
  }
  // The loop closes a group only when the name changes, so the last is closed here. With no meter
  // shown, rows is 0 and the first label and box are hidden.
  LayoutTrackLabel(group, rows, groupTop);
  LayoutTrackBox(group, rows, groupTop);
  // Comes last because ApplyLevel reads each bar's place from the frame that PlaceRow has just
  // set.
  UpdateMeterLevels();
}

// x is a centre: for a length of 200 the frame sits at 212 and covers 112 to 312, and the 60 wide
// label covers 318 to 378. LayoutMeters passes a length of 0 for a view narrower than the fixed
// columns.
void MeterWindowController::PlaceRow(const ChannelMeter& meter, double y, double length) {
  Place(*meter.numberText, 16.0, 16.0, 52.0, y + 2.0);
  Place(*meter.soloButton, 20.0, 16.0, 74.0, y);
  Place(*meter.muteButton, 20.0, 16.0, 98.0, y);
  Place(*meter.frame, length, 16.0, 112.0 + length / 2.0, y);
  Place(*meter.labelText, 60.0, 16.0, length + 148.0, y + 2.0);
}

// Must run before LayoutTrackBox for the same group, as that moves groupTop on. The label's centre
// is 8 past the group's edge, half a row.
void MeterWindowController::LayoutTrackLabel(std::size_t k, int rows, double groupTop) {
  if (k >= trackLabels_.size()) return;
  auto& label = *trackLabels_[k];
  if (rows < 1) {
    label.SetHidden(true);
    return;
  }
  label.SetHidden(false);
  Place(label, 20.0, 14.0, 30.0, groupTop + 8.0);
}

void MeterWindowController::LayoutTrackBox(std::size_t k, int rows, double& groupTop) {
  double height = 0.0;
  if (k < trackBoxes_.size()) {
    auto& box = *trackBoxes_[k];
    if (rows < 1) {
      box.SetHidden(true);
    } else {
      height = 16.0 * rows + 4.0 * (rows - 1);
      box.SetHidden(false);
      Place(box, 16.0, height, 52.0, groupTop + height / 2.0);
    }
  }
  groupTop += height + 4.0;
}

// --- Level ballistics ---

void MeterWindowController::UpdateMeterLevels() {
  DesktopAnimation::SmartTransaction quiet(true);
  const std::vector<double> levels = presentation_ ? presentation_->MeterLevels() : std::vector<double>();
  const double now = DesktopAnimation::Time::Now();
  // The fall is scaled by the time since the last update, so an extra call from LayoutMeters does
  // not make the bars drop faster.
  const double dt = now - lastLevelUpdate_;
  lastLevelUpdate_ = now;
  std::size_t next = 0;
  for (ChannelMeter& meter : meters_) {
    if (!meter.shown) continue;
    // Levels are matched to shown meters by position; a hidden meter uses none up. With 2 levels
    // and 3 shown meters the third gets null and is emptied.
    ApplyLevel(meter, next < levels.size() ? &levels[next] : nullptr, now, dt);
    ++next;
  }
}

void MeterWindowController::ApplyLevel(ChannelMeter& meter, const double* level, double now, double dt) {
  double value = 0.0;
  if (!level) {
    // No level for this meter: it empties at once; the displayed level is kept for a later rise.
    meter.fraction = 0.0;
    meter.peakStart = 0.0;
    meter.peak = 0.0;
    meter.peakTime = 0.0;
  } else {
    value = DisplayedValue(*level);
    // A rise is taken at once and a fall is limited by the elapsed time. The result is never below
    // value.
    if (value >= meter.displayed)
      meter.displayed = value;
    else
      meter.displayed = std::max(value, meter.displayed - kFallDecibelsPerSecond * dt);
    meter.fraction = meter.displayed / kDisplayedRange;
    const bool muted = IsChannelMuted(meter);
    // A louder level restarts the hold from now. peakStart keeps the height at which the fall will
    // begin, so later steps compute the peak from it and the elapsed time instead of adding up
    // small drops, and the frame rate does not change the curve.
    if (meter.fraction > meter.peak && !muted) {
      meter.peakStart = meter.peak = meter.fraction;
      meter.peakTime = now;
    } else if (meter.peakTime > 0.0) {
      // A muted channel's peak falls at once.
      const double elapsed = now - meter.peakTime - (muted ? 0.0 : kPeakHoldSeconds);
      if (elapsed > 0.0) {
        meter.peak = std::max(0.0, meter.peakStart - kPeakFall * elapsed * elapsed);
        // The exact comparison works because std::max returns the literal 0.0 once the curve goes
        // below it.
        if (meter.peak == 0.0) {
          meter.peakTime = 0.0;
          meter.peakStart = 0.0;
        }
      }
    }
  }

  const Zell::DRect frame = meter.frame->AbsoluteFrame();
  const double x = frame.origin.x;
  const double w = frame.size.width;
  const double h = frame.size.height;
  const double cy = frame.origin.y + h / 2.0;
  // Which segments show follows the current value; their lengths follow the displayed (falling) one.
  double green = 0.0;
  if (value > 0.0) {
    green = std::min(meter.fraction, kYellowFraction);
    Place(*meter.greenBar, w * green, h, x, cy);
    meter.greenBar->SetHidden(false);
  } else {
    meter.greenBar->SetHidden(true);
  }
  const double yellowEnd = std::min(meter.fraction, kRedFraction);
  if (value > kYellowValue) {
    Place(*meter.yellowBar, (yellowEnd - green) * w, h, x + w * green, cy);
    meter.yellowBar->SetHidden(false);
  } else {
    meter.yellowBar->SetHidden(true);
  }
  if (value > kRedValue) {
    const double end = std::min(meter.fraction, 1.0);
    Place(*meter.redBar, (end - yellowEnd) * w, h, x + w * yellowEnd, cy);
    meter.redBar->SetHidden(false);
  } else {
    meter.redBar->SetHidden(true);
  }
  meter.peakMarker->SetPosition(Zell::DPoint(x + w * meter.peak, cy));
  // The marker fades in over the lowest quarter: a peak of 0.1 gives 0.4, and from 0.25 it is
  // opaque.
  meter.peakMarker->SetOpacity(static_cast<float>(std::min(4.0 * meter.peak, 1.0)));
  meter.peakMarker->SetBackgroundColor(meter.peak >= kRedFraction      ? kRed
                                       : meter.peak >= kYellowFraction ? kYellow
                                                                       : kWhite);
}

// --- Labels and buttons ---

void MeterWindowController::UpdateMeterLabels() {
  if (!presentation_) return;
  // RebuildMeterTracks only stores channel and label; their text and the button images reach the
  // layers here, so this has to run after a rebuild or a change of mute or solo.
  for (const ChannelMeter& meter : meters_) {
    if (!meter.shown) continue;
    SetText(*meter.numberText, Zell::LocalizeFormat("%1$d", meter.channel));
    meter.soloButton->SetContents(SoloImage(IsChannelSoloed(meter)));
    meter.muteButton->SetContents(MuteImage(IsChannelMuted(meter)));
    SetText(*meter.labelText, AudioChannelLabelName(meter.label));
  }
}
