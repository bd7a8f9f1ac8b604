#pragma once
// A document's view and listening state: volume and mute, the time display, the display geometry of
// the picture, the subtitle and caption choice, the audio and subtitle files added to the document
// and whether the media layer still indexes. Players, commands and the inspector bind to it by key
// path ("DocumentModel.TimeFormat"); each list has a data controller that mirrors it, made anew
// whenever the list changes. Owned by its document. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "core/object/DAction.h"
#include "core/object/DModelObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "core/values/DRect.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "mox/base/FourCC.h"

class SDocumentModel : public Zell::DModelObject {
 public:
  static constexpr uint32_t kVideoViewModeBox = Quillmarsh::Mox::FourCC("boxx");
  // The values of "TimeFormat".
  static inline const std::string kTimeFormatHmsf = "hmsf";
  static inline const std::string kTimeFormatFrames = "frames";
  static inline const std::string kTimeFormatTimeCode = "timecode";
  // "ClosedCaptionChannel" while no caption channel is chosen.
  static constexpr int kNoCaptionChannel = -1;
  static inline const std::string kDisplayMetricsChangedAction = "DisplayMetricsChanged";

  SDocumentModel();
  ~SDocumentModel() override;

  // The base initialisation, then the controllers of the two lists of added files.
  void Init() override;
  // The observers of a changed list hear first; then its mirror controller is replaced by a new one.
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;

  // The view mode of the video area, for bindings only.
  Zell::DPropertyT<int> videoViewMode{this, "VideoViewMode", static_cast<int>(kVideoViewModeBox)};
  // 0.0 to 1.0.
  Zell::DPropertyT<double> volume{this, "Volume", 1.0};
  Zell::DPropertyT<bool> mute{this, "Mute"};
  // One of the kTimeFormat values; the document sets it from the preferences.
  Zell::DPropertyT<std::string> timeFormat{this, "TimeFormat"};
  Zell::DPropertyT<bool> showRemainingTime{this, "ShowRemainingTime", true};
  // Cropped and clean-aperture areas are shown as gutters instead of being cut away.
  Zell::DPropertyT<bool> showGutters{this, "ShowGutters", false};
  // The picture is widened or narrowed by the pixel aspect ratio.
  Zell::DPropertyT<bool> showPAR{this, "ShowPAR", true};
  Zell::DPropertyT<bool> isIndexing{this, "IsIndexing"};
  Zell::DPropertyVectorT<MoxAsset> secondaryAudio{this, "SecondaryAudio"};
  Zell::DPropertyObjectT<Zell::DDataController> secondaryAudioController{this, "SecondaryAudioController"};
  Zell::DPropertyVectorT<MoxAsset> secondarySubtitles{this, "SecondarySubtitles"};
  Zell::DPropertyObjectT<Zell::DDataController> secondarySubtitleController{this, "SecondarySubtitleController"};
  // Empty until "SubtitleTracks" is first set.
  Zell::DPropertyObjectT<Zell::DDataController> subtitleTrackController{this, "SubtitleTrackController"};
  // The subtitle and caption entries the user can choose, lettered "A", "B", ...
  Zell::DPropertyVectorT<MoxSubtitleTrack> subtitleTracks{this, "SubtitleTracks"};
  // The entry shown; empty for none.
  Zell::DPropertyObjectT<MoxSubtitleTrack> showSubtitleTrack{this, "ShowSubtitleTrack"};
  // The caption track of the current video track, made when captions are first shown.
  Zell::DPropertyObjectT<MoxSubtitleTrack> closedCaptionTrack{this, "ClosedCaptionTrack"};
  Zell::DPropertyT<int> closedCaptionChannel{this, "ClosedCaptionChannel", kNoCaptionChannel};
  // The display geometry, in picture pixels: the picture's size, the part of the decoded frame
  // shown, where that part lands in the picture, and the gutter bands (left, top, right, bottom).
  Zell::DPropertyT<Zell::DSize> displaySize{this, "DisplaySize"};
  Zell::DPropertyT<Zell::DRect> displaySrcRect{this, "DisplaySrcRect"};
  Zell::DPropertyT<Zell::DRect> displayDstRect{this, "DisplayDstRect"};
  Zell::DPropertyT<Zell::DThickness> displayGutter{this, "DisplayGutter"};
  // Once after any of the four display values changed.
  Zell::DAction displayMetricsChanged{this, kDisplayMetricsChangedAction};

 private:
  template <typename C>
  static std::shared_ptr<Zell::DDataController> ControllerWith(const std::vector<std::shared_ptr<C>>& objects);
};
