#pragma once
// The audio meter window ("Meters"): one horizontal level meter per output channel of the frontmost
// document's presentation, grouped by audio track, each with a solo and a mute button. It follows
// the frontmost document and its presentation, draws the levels the player publishes (once per
// display frame while playing) with a falling bar and a held peak, toggles a channel's solo or mute
// flag in the presentation's "ChannelMatrix" on a completed press, and passes the keys and commands
// it lacks to the frontmost document's player and then to the document. The meters are layers of
// the "MeterView" animation view; they are made on demand and kept. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/DWindowController.h"
#include "core/values/DPoint.h"

class SDocument;
class SPresentation;

namespace DesktopAnimation {
class AnimView;
class Layer;
class TextLayer;
}  // namespace DesktopAnimation

namespace Tavrel {
class KeyTracker;
class MouseTracker;
}  // namespace Tavrel

namespace Zell {
class DImage;
class DWindow;
}  // namespace Zell

class MeterWindowController : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "Meters";
  static constexpr const char* kMeterViewName = "MeterView";
  static constexpr const char* kMuteImageSet = "MeterMute";
  static constexpr const char* kSoloImageSet = "MeterSolo";
  // The dynamic property each audio channel gets: the "TrackLabel" of its track.
  static constexpr const char* kMeterTrackKey = "meter_track";
  static constexpr const char* kWashKey = "Wash";

  // The pending refresh: rebuild the meters and resize the window; refresh labels and buttons.
  static constexpr std::uint32_t kDirtyMeters = 1;
  static constexpr std::uint32_t kDirtyLabels = 2;

  // Level units: a meter spans -72 dB (0) to +6 dB (78) full scale in whole decibels; yellow above
  // -6 dB (66), red above 0 dB (72). The fractions are of the meter's length.
  static constexpr double kFloorDecibels = -72.0;
  static constexpr double kDisplayedRange = 78.0;
  static constexpr double kYellowValue = 66.0;
  static constexpr double kRedValue = 72.0;
  static constexpr double kYellowFraction = 11.0 / 13.0;
  static constexpr double kRedFraction = 12.0 / 13.0;
  // The bar falls this many decibels per second; a peak holds this long, then falls along
  // peak start - kPeakFall * t^2 (t in seconds).
  static constexpr double kFallDecibelsPerSecond = 12.0;
  static constexpr double kPeakHoldSeconds = 4.0;
  static constexpr double kPeakFall = 0.25;
  // The fixed columns and margins of a row; the meter takes the rest of the view's width.
  static constexpr double kFixedColumns = 196.0;

  // One channel's meter and its nine layers (added to the root layer in the order listed).
  struct ChannelMeter {
    std::string trackName;              // the channel's "meter_track"
    std::int32_t channel = 0;           // the channel's "Channel"
    std::int32_t label = 0;             // the channel's "Label"
    bool shown = false;                 // its layers are sublayers of the root layer
    double fraction = 0.0;              // displayed level as a fraction of the length
    double displayed = kFloorDecibels;  // decibels above -72 dB, 0..78 once a level came
    double peakStart = 0.0;             // fraction at which the current peak was caught
    double peak = 0.0;                  // fraction at which the marker stands
    double peakTime = 0.0;              // seconds on the animation clock; 0 without a peak
    std::shared_ptr<DesktopAnimation::TextLayer> numberText;
    std::shared_ptr<DesktopAnimation::Layer> soloButton;
    std::shared_ptr<DesktopAnimation::Layer> muteButton;
    std::shared_ptr<DesktopAnimation::Layer> greenBar;
    std::shared_ptr<DesktopAnimation::Layer> yellowBar;
    std::shared_ptr<DesktopAnimation::Layer> redBar;
    std::shared_ptr<DesktopAnimation::Layer> peakMarker;
    std::shared_ptr<DesktopAnimation::Layer> frame;
    std::shared_ptr<DesktopAnimation::TextLayer> labelText;

    // The nine layers in their order.
    std::vector<std::shared_ptr<DesktopAnimation::Layer>> Layers() const;
  };

  MeterWindowController();
  ~MeterWindowController() override;

  // The "Meters" window with its load callbacks, the window's keys, the meter view with its root
  // layer, the button images, the mouse, and the observers; then the frontmost document. Once.
  void LoadWindow() override;
  // Before "Document" changes, the old document's observers go.
  void WillChangeProperty(const Zell::DProperty& property) override;
  // A new "Document": its presentation, then its observers.
  void DidChangeProperty(const Zell::DProperty& property) override;
  // The own commands, then the document's player's, then the document's.
  std::shared_ptr<Zell::DCommand> FindCommand(std::string name) override;

  // "Document" becomes the application's frontmost document when it is a product document.
  void FollowFrontmostDocument();
  // Follows the document's "Presentation" and rebuilds at once.
  void RetargetPresentation();
  // Queues one Wash for the end of the change batch and adds the flags; no flags, nothing.
  void MarkDirty(std::uint32_t flags);
  // Rebuilds (and resizes the window) for flag 1, then refreshes labels and buttons for flag 2.
  void Wash();
  // One meter per channel of the presentation's tracks (reusing the meters there are), one track
  // label and box per track, then the layout.
  void RebuildMeterTracks();
  // Places the rows and the track groups in the meter view's width, then the levels.
  void LayoutMeters();
  // The presentation's levels into the shown meters: the bars, the fall and the peaks.
  void UpdateMeterLevels();
  // Channel numbers, button images from the matrix, and channel label names.
  void UpdateMeterLabels();
  // The content height for the shown meters (at least two rows); the width stays.
  void ResizeWindowToMeters();
  // The window at the bottom left of its screen's usable area.
  void PlaceWindowOnScreen();

  // The press on a solo or mute button, its drag and its release (view coordinates).
  void OnMouseDown();
  void OnMouseDragged();
  void OnMouseUp();
  // What a completed press on the channel's solo (or mute) button does.
  std::function<void()> MakeToggleAction(const std::string& trackName, std::int32_t channel, bool solo);
  // The presentation's matrix with that channel's solo (or mute) flag inverted in every track of
  // the name.
  void ToggleMuteSolo(const std::string& trackName, std::int32_t channel, bool solo);

  // A meter at its start: no channel, not shown, at -72 dB, with nine new styled layers.
  static ChannelMeter CreateChannelMeter();
  // The meter's length in a view of the width: the width less the fixed columns, and 0 in a view
  // narrower than those (the template's minimum width keeps the meters readable).
  static double MeterLength(double viewWidth);

  // For tests and the window's owner.
  const std::vector<ChannelMeter>& Meters() const { return meters_; }
  std::size_t ShownMeterCount() const;
  const std::vector<std::shared_ptr<DesktopAnimation::TextLayer>>& TrackLabels() const { return trackLabels_; }
  const std::vector<std::shared_ptr<DesktopAnimation::Layer>>& TrackBoxes() const { return trackBoxes_; }
  std::shared_ptr<DesktopAnimation::AnimView> MeterView() const { return meterView_; }
  std::shared_ptr<DesktopAnimation::Layer> RootLayer() const { return rootLayer_; }
  std::shared_ptr<SPresentation> Presentation() const { return presentation_; }
  std::shared_ptr<Tavrel::MouseTracker> MouseTracker() const { return mouseTracker_; }
  std::shared_ptr<Tavrel::KeyTracker> KeyTracker() const { return keyTracker_; }
  std::uint32_t PendingFlags() const { return dirtyFlags_; }
  // How many washes have run.
  std::size_t WashCount() const { return washCount_; }
  std::shared_ptr<Zell::DImage> MuteImage(bool on) const { return on ? muteOnImage_ : muteOffImage_; }
  std::shared_ptr<Zell::DImage> SoloImage(bool on) const { return on ? soloOnImage_ : soloOffImage_; }

 private:
  std::shared_ptr<Zell::DWindow> MeterWindow() const;
  std::shared_ptr<SDocument> CurrentDocument() const;
  void ObserveDocument(const std::shared_ptr<SDocument>& document);
  void ForgetDocument(const std::shared_ptr<SDocument>& document);
  // A finished run of rows of one track: its label and its box (which moves the group top on).
  void LayoutTrackLabel(std::size_t k, int rows, double groupTop);
  void LayoutTrackBox(std::size_t k, int rows, double& groupTop);
  void PlaceRow(const ChannelMeter& meter, double y, double length);
  // One meter's bars and peak for its level (none: emptied), at the time.
  void ApplyLevel(ChannelMeter& meter, const double* level, double now, double dt);
  void ShowMeter(ChannelMeter& meter);
  void HideMeter(ChannelMeter& meter);
  bool IsChannelMuted(const ChannelMeter& meter) const;
  bool IsChannelSoloed(const ChannelMeter& meter) const;
  // The mouse location in the meter view; (0, 0) without a tracker.
  Zell::DPoint MouseLocation() const;

  std::uint32_t dirtyFlags_ = 0;
  std::size_t washCount_ = 0;
  bool contentSizeSet_ = false;
  std::shared_ptr<DesktopAnimation::AnimView> meterView_;
  std::shared_ptr<DesktopAnimation::Layer> rootLayer_;
  std::vector<std::shared_ptr<DesktopAnimation::TextLayer>> trackLabels_;
  std::vector<std::shared_ptr<DesktopAnimation::Layer>> trackBoxes_;
  std::shared_ptr<Zell::DImage> muteOffImage_;
  std::shared_ptr<Zell::DImage> muteOnImage_;
  std::shared_ptr<Zell::DImage> soloOffImage_;
  std::shared_ptr<Zell::DImage> soloOnImage_;
  std::shared_ptr<SPresentation> presentation_;
  std::shared_ptr<Tavrel::MouseTracker> mouseTracker_;
  std::shared_ptr<DesktopAnimation::Layer> pressedButton_;
  std::function<void()> toggleAction_;
  std::shared_ptr<Zell::DImage> insideImage_;
  std::shared_ptr<Zell::DImage> outsideImage_;
  // One per channel ever shown; never shrinks, so a falling and rising count reuses them.
  std::vector<ChannelMeter> meters_;
  // Seconds on the animation clock of the previous level update; 0 before the first.
  double lastLevelUpdate_ = 0.0;
  std::shared_ptr<Tavrel::KeyTracker> keyTracker_;
};
