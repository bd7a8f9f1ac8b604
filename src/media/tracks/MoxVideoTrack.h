#pragma once
// The model of the one video track of an opened file: what the file says about the video, what the
// user asks for in edit mode (crop, resize, clean aperture, pixel aspect ratio, deinterlacing,
// transcode format and compressor), and read-only sizes derived from both, which the player, the
// inspector and the export read. Derived sizes follow every change of their inputs at once and never
// go below 0. The geometry is that of the picture as shown, turned and mirrored as the file's display
// matrix shows it; export writers, which keep the matrix, describe the stored picture. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"
#include "media/tracks/MoxCompressor.h"
#include "media/tracks/MoxTrack.h"
#include "mox/props/CVideoProperties.h"
#include "mox/reader/CVideoIndexer.h"
#include "mox/time/CTimeCode.h"

class MoxClosedCaptionTrack;
class MoxTimeCode;

class MoxVideoTrack : public MoxTrack {
 public:
  enum class FieldOrderModes : int { Progressive = 1, UpperFieldFirst = 2, LowerFieldFirst = 3 };
  enum class DeinterlacingModes : int { None = 0, SingleRate = 1, DoubleRate = 2 };
  // The media layer's resize-mode numbers, passed through unchanged: 1 (and any other value) keeps
  // the scale and crops or pads the centre, 2 fits inside the target, 3 fills it, 4 stretches to it.
  enum class ResizeModes : int { Initial = 1, Fit = 2, Fill = 3, Stretch = 4 };

  // The size shown for a track whose file offers no video properties.
  static constexpr Zell::DSize kNoVideoSize{300, 200};

  MoxVideoTrack();
  ~MoxVideoTrack() override;

  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;
  void UpdateDuration() override;
  void LoadProperties() override;

  MoxPtr<Quillmarsh::Mox::CVideoIndexer> VideoIndexer() const;
  MoxPtr<Quillmarsh::Mox::CVideoProperties> VideoProperties() const;
  // A copy of the source properties carrying the edited pixel aspect ratio, clean aperture, colour
  // space and language, for export writers; empty without source properties.
  MoxPtr<Quillmarsh::Mox::CVideoProperties> OutputVideoProperties() const;
  // The field order after the deinterlacing that applies.
  int32_t EffectiveFieldOrder() const;
  // How the file's display matrix turns the stored pictures to show them (the identity without
  // source properties), and the shown geometry of this track in the stored picture's terms.
  Quillmarsh::Mox::DisplayOrientation Orientation() const;
  Zell::DSize StoredSize(Zell::DSize shown) const;
  Zell::DThickness StoredInsets(Zell::DThickness shown) const;
  Zell::DSize StoredPixelAspectRatio(Zell::DSize shown) const;
  bool HasResizeTarget() const;
  // The edits as they apply to the picture now (see "PicturePassedThrough"): what the derived sizes,
  // the player, the frame images, the thumbnails and the export all use.
  Zell::DThickness AppliedCrop() const;
  bool AppliesResize() const;
  DeinterlacingModes AppliedDeinterlacingMode() const;
  // A caption track over the same asset and video index, reading the captions in this video stream.
  std::shared_ptr<MoxClosedCaptionTrack> CreateClosedCaptionTrack() const;
  // Never empty: the library's default time code when the track offers nothing better.
  std::shared_ptr<MoxTimeCode> FirstSampleTimeCode() const;
  bool HasFirstSampleTimeCode() const;
  void LoadMetadata();

  // The time code at a track's nominal rate (the nearest whole number of frames per second) for
  // files without one; nothing when the time scale or the frame duration is not positive or the rate
  // is beyond range.
  static std::optional<Quillmarsh::Mox::CTimeCode> RateTimeCode(long long timeScale, int64_t frameDuration);

  // The picture with its width corrected for the pixel aspect ratio (horizontal, vertical); unchanged
  // when the vertical term is 0.
  static Zell::DSize ApplyPixelAspectRatio(Zell::DSize size, Zell::DSize ratio);

  // Declared first, as the property the compressor drives.
  Zell::DPropertyT<int> subsampling{this, "Subsampling"};
  Zell::DPropertyT<Zell::DSize> videoSize{this, "VideoSize"};
  Zell::DPropertyT<int64_t> duration{this, "Duration"};
  Zell::DPropertyT<double> durationSeconds{this, Zell::DProperty::kReadOnly, "DurationSeconds"};
  Zell::DPropertyT<int64_t> timeScale{this, "TimeScale"};
  Zell::DPropertyT<int> format{this, "Format"};
  Zell::DPropertyT<int64_t> bitRate{this, "BitRate"};
  Zell::DPropertyT<unsigned int> colorspace{this, "Colorspace"};
  Zell::DPropertyT<std::string> language{this, "Language"};
  Zell::DPropertyT<Zell::DSize> framerate{this, "Framerate"};
  Zell::DPropertyEnumT<FieldOrderModes> fieldOrder{this, "FieldOrder", FieldOrderModes::Progressive};
  Zell::DPropertyEnumT<DeinterlacingModes> deinterlacingMode{this, "DeinterlacingMode", DeinterlacingModes::None};
  Zell::DPropertyT<Zell::DThickness> crop{this, "Crop"};
  Zell::DPropertyT<Zell::DSize> croppedSize{this, Zell::DProperty::kReadOnly, "CroppedSize"};
  Zell::DPropertyT<Zell::DSize> resizeTargetSize{this, "ResizeTargetSize"};
  Zell::DPropertyEnumT<ResizeModes> resizeMode{this, "ResizeMode", ResizeModes::Initial};
  Zell::DPropertyT<Zell::DSize> resizedSize{this, Zell::DProperty::kReadOnly, "ResizedSize"};
  Zell::DPropertyT<Zell::DThickness> cleanAperture{this, "CleanAperture"};
  Zell::DPropertyT<Zell::DSize> cleanApertureSize{this, Zell::DProperty::kReadOnly, "CleanApertureSize"};
  Zell::DPropertyT<Zell::DSize> pixelAspectRatio{this, "PixelAspectRatio"};
  Zell::DPropertyT<Zell::DSize> displaySize{this, Zell::DProperty::kReadOnly, "DisplaySize"};
  Zell::DPropertyT<Zell::DSize> exportPictureSize{this, Zell::DProperty::kReadOnly, "ExportPictureSize"};
  // The picture as the file stores it, before its display matrix turns it: what the codec encodes.
  Zell::DPropertyT<Zell::DSize> encodedSize{this, Zell::DProperty::kReadOnly, "EncodedSize"};
  // The high dynamic range transfer function the pictures are made for ("HLG", "PQ"); empty for the
  // others, whose colour space says all.
  Zell::DPropertyT<std::string> transferName{this, Zell::DProperty::kReadOnly, "TransferName"};
  Zell::DPropertyObjectT<Zell::DDataController> metadataController{this, "MetadataController"};
  Zell::DPropertyVectorT<Zell::DObject> metadata{this, "Metadata"};
  Zell::DPropertyT<int> transcodeFormat{this, "TranscodeFormat", static_cast<int>(Quillmarsh::Mox::FourCC("apch"))};
  Zell::DPropertyObjectT<MoxCompressor> compressor{this, "Compressor"};
  // True while the presentation passes the stored pictures through ('pass'): the crop, the resize and
  // the deinterlacing set for a transcode are kept but apply to nothing, so that what is shown is what
  // is written; the clean aperture and the pixel aspect ratio, which the movie carries either way,
  // apply in both modes. The presentation sets it.
  Zell::DPropertyT<bool> picturePassedThrough{this, "PicturePassedThrough", false};

 private:
  void UpdateDerivedSizes();
  void UpdateDurationSeconds();
  void UpdateSubsamplingFromCompressor();
  void CompressorChanged();
  template <typename T>
  void WriteDerived(Zell::DPropertyT<T>& property, T value);
};
