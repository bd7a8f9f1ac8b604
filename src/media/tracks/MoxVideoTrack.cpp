/*
 * Loads a video track's description, turns it into the geometry as shown, and keeps the derived
 * sizes and seconds in step with it. Writes to the source properties arrive in DidChangeProperty,
 * which recomputes what depends on them, so loaders and editors set only the inputs. The Stored
 * functions lead back from the shown geometry to the stored one for writers. Time codes are read
 * from the file's first video medium through a compressed reader, and the compressor's format
 * drives the subsampling.
 */
#include "media/tracks/MoxVideoTrack.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/util/DLocale.h"
#include "core/util/DLocaleXp.h"
#include "core/util/Log.h"
#include "media/asset/MoxMetadata.h"
#include "media/base/CheckedConversion.h"
#include "media/time/MoxTimeCode.h"
#include "media/tracks/MoxClosedCaptionTrack.h"
#include "mox/reader/CAssetVideoIndexer.h"

using namespace Quillmarsh::Mox;
using Zell::DSize;
using Zell::DThickness;

namespace {

// The two formats for which UpdateSubsamplingFromCompressor chooses 4:4:4.
constexpr uint32_t kProRes4444 = FourCC("ap4h");
constexpr uint32_t kProRes4444XQ = FourCC("ap4x");

// Transfer characteristics by their codes in the video standards' table: SMPTE ST 2084 and ARIB
// STD-B67.
const char* TransferName(int32_t code) {
  switch (code) {
    case 16: return "PQ";
    case 18: return "HLG";
    default: return "";
  }
}

}  // namespace

MoxVideoTrack::MoxVideoTrack() = default;
MoxVideoTrack::~MoxVideoTrack() = default;

const std::string& MoxVideoTrack::ModelTypeName() const {
  static const std::string name = "VideoTrack";
  return name;
}

void MoxVideoTrack::Init() {
  MoxTrack::Init();
  // Gives bindings an empty controller until the first metadata arrive; each change of the list
  // then puts a new one in its place.
  metadataController = Zell::DCreate<Zell::DDataController>();
  compressor.AddObserver(Sharable(), [this] { CompressorChanged(); });
}

template <typename T>
void MoxVideoTrack::WriteDerived(Zell::DPropertyT<T>& property, T value) {
  // Derived properties are read-only outside; the permit covers just this property and ends with
  // the call.
  ScopedWritePermit permit(*this, &property);
  property.Set(std::move(value));
}

void MoxVideoTrack::DidChangeProperty(const Zell::DProperty& property) {
  MoxTrack::DidChangeProperty(property);
  // The pass-through flag belongs here because it decides whether the crop and the resize count.
  // None of the derived sizes is in the list, so writing them does not start another round.
  if (&property == &videoSize || &property == &crop || &property == &resizeTargetSize || &property == &cleanAperture ||
      &property == &pixelAspectRatio || &property == &picturePassedThrough) {
    UpdateDerivedSizes();
  } else if (&property == &metadata) {
    auto controller = Zell::DCreate<Zell::DDataController>();
    for (const auto& item : metadata()) controller->Add(item);
    metadataController = controller;
  } else if (&property == &duration || &property == &timeScale) {
    UpdateDurationSeconds();
  }
}

// Each size builds on the one before: crop, resize, clean aperture, pixel shape. A 720x480 picture
// without crop or resize, with a clean aperture of 8 at the left and right and a pixel ratio of
// 8:9, gives 704x480 and then a display size of 626x480, as 625.8 is rounded up.
void MoxVideoTrack::UpdateDerivedSizes() {
  // A crop or clean aperture larger than the picture leaves nothing, never a negative size: the
  // player, the inspector and the export all read these as picture dimensions.
  const auto atLeastZero = [](DSize s) { return DSize(std::max(0.0, s.width), std::max(0.0, s.height)); };
  const DSize cropped = atLeastZero(videoSize() - AppliedCrop());
  // A resize target replaces the cropped size outright, whatever the resize mode; the mode does
  // not enter into these sizes.
  const DSize resized = AppliesResize() ? resizeTargetSize() : cropped;
  const DSize aperture = atLeastZero(resized - cleanAperture());
  const DSize display = atLeastZero(ApplyPixelAspectRatio(aperture, pixelAspectRatio()));
  // The values are all computed before the first write, so they stem from one set of inputs.
  WriteDerived(croppedSize, cropped);
  WriteDerived(resizedSize, resized);
  WriteDerived(cleanApertureSize, aperture);
  WriteDerived(displaySize, display);
  // The export picture is taken before the clean aperture and the pixel shape, which
  // OutputVideoProperties hands to writers as properties instead of applying them to the pixels.
  WriteDerived(exportPictureSize, resized);
}

void MoxVideoTrack::UpdateDurationSeconds() {
  const int64_t scale = timeScale();
  // With 24000 units per second, a duration of 240240 gives 10.01 seconds; a scale of 0 or less
  // gives 0.
  WriteDerived(durationSeconds, scale > 0 ? double(duration()) / double(scale) : 0.0);
}

DSize MoxVideoTrack::ApplyPixelAspectRatio(DSize size, DSize ratio) {
  if (ratio.height == 0) return size;
  // Only the width changes. Multiplying before dividing keeps whole results exact, so 1440 at 4:3
  // gives 1920 and is not pushed up by a rounding error; 720 at 10:11 goes from 654.5 up to 655.
  return DSize(std::ceil(size.width * ratio.width / ratio.height), size.height);
}

bool MoxVideoTrack::HasResizeTarget() const {
  const DSize target = resizeTargetSize();
  // Both sides must be positive: a target of 1280x0 counts as none, and the cropped size stays in
  // force.
  return target.width > 0 && target.height > 0;
}

DThickness MoxVideoTrack::AppliedCrop() const { return picturePassedThrough() ? DThickness() : crop(); }

bool MoxVideoTrack::AppliesResize() const { return !picturePassedThrough() && HasResizeTarget(); }

MoxVideoTrack::DeinterlacingModes MoxVideoTrack::AppliedDeinterlacingMode() const {
  return picturePassedThrough() ? DeinterlacingModes::None : deinterlacingMode();
}

std::shared_ptr<MoxClosedCaptionTrack> MoxVideoTrack::CreateClosedCaptionTrack() const {
  auto captions = Zell::DCreate<MoxClosedCaptionTrack>();
  // SetAsset also loads the caption track, so it comes back filled. Sharing the index makes it
  // look at the same video medium.
  captions->SetAsset(Asset(), TrackIndex());
  return captions;
}

// Either deinterlacing mode yields progressive pictures. With none, which includes pass-through,
// the track's own field order holds; an unknown mode is logged and treated the same way.
int32_t MoxVideoTrack::EffectiveFieldOrder() const {
  const int mode = static_cast<int>(AppliedDeinterlacingMode());
  switch (mode) {
    case int(DeinterlacingModes::SingleRate):
    case int(DeinterlacingModes::DoubleRate): return int32_t(FieldOrderModes::Progressive);
    case int(DeinterlacingModes::None): break;
    default: Zell::Log("unsupported deinterlaing mode: %d", mode); break;
  }
  return static_cast<int32_t>(fieldOrder());
}

DisplayOrientation MoxVideoTrack::Orientation() const {
  MoxPtr<CVideoProperties> properties = VideoProperties();
  return properties ? properties->GetDisplayOrientation() : DisplayOrientation();
}

DSize MoxVideoTrack::StoredSize(DSize shown) const {
  // Swapping the sides is its own inverse, so this undoes the swap of LoadProperties: 1080x1920 as
  // shown becomes 1920x1080 as stored.
  return Orientation().SwapsSides() ? DSize(shown.height, shown.width) : shown;
}

DThickness MoxVideoTrack::StoredInsets(DThickness shown) const {
  // The counterpart of ShownEdges in LoadProperties. Both take and return the edges as left, top,
  // right, bottom, and the order must match on both sides.
  const std::array<double, 4> edges =
      Orientation().StoredEdges<double>({shown.left, shown.top, shown.right, shown.bottom});
  return DThickness(edges[0], edges[1], edges[2], edges[3]);
}

// A quarter turn exchanges the horizontal and vertical terms of the ratio just as it exchanges the
// sides of a picture.
DSize MoxVideoTrack::StoredPixelAspectRatio(DSize shown) const { return StoredSize(shown); }

MoxPtr<CVideoIndexer> MoxVideoTrack::VideoIndexer() const {
  MoxPtr<CAssetReader2> reader = Reader();
  if (!reader) return {};
  return MoxPtr<CVideoIndexer>::FromReturned(reader->GetVideoIndexer(TrackIndex()));
}

MoxPtr<CVideoProperties> MoxVideoTrack::VideoProperties() const {
  MoxPtr<CVideoIndexer> indexer = VideoIndexer();
  if (!indexer) return {};
  return MoxPtr<CVideoProperties>::FromReturned(indexer->GetProperties());
}

void MoxVideoTrack::LoadProperties() {
  MoxPtr<CVideoProperties> properties = VideoProperties();
  // Only the sizes get a placeholder here; the other properties keep the values they had.
  if (!properties) {
    videoSize = kNoVideoSize;
    WriteDerived(encodedSize, kNoVideoSize);
    return;
  }
  const CVideoProperties& p = *properties;
  // The picture as shown: a quarter turn swaps its sides, its pixels' shape and its edges.
  const DisplayOrientation turn = p.GetDisplayOrientation();
  const DSize stored(double(p.GetWidth()), double(p.GetHeight()));
  WriteDerived(encodedSize, stored);
  videoSize = turn.SwapsSides() ? DSize(stored.height, stored.width) : stored;
  // Loading drops the user's edits: the resize target here, the crop and the deinterlacing below.
  // The derived sizes follow each write on the way, so they are settled only once the crop has
  // been cleared.
  resizeTargetSize = DSize();
  timeScale = int64_t(p.GetTimeScale());
  duration = p.GetDuration();
  format = static_cast<int>(p.GetFormat());
  bitRate = p.GetBitRate();
  subsampling = p.GetSubsampling();
  colorspace = p.GetColorSpace();
  WriteDerived(transferName, std::string(TransferName(p.GetTransfer())));
  const Rational<long> ratio = p.GetPixelAspectRatio();
  // A stored ratio of 4:3 becomes 3:4 when a quarter turn lays the pixels on their side.
  pixelAspectRatio = turn.SwapsSides() ? DSize(double(ratio.denominator), double(ratio.numerator))
                                       : DSize(double(ratio.numerator), double(ratio.denominator));
  const Rectangle32 clean = p.GetCleanAperture();
  const std::array<int32_t, 4> edges = turn.ShownEdges<int32_t>({clean.left, clean.top, clean.right, clean.bottom});
  cleanAperture = DThickness(edges[0], edges[1], edges[2], edges[3]);
  crop = DThickness();
  const long order = p.GetFieldOrder();
  // An unknown order is shown as progressive. The qualified call selects the integer setter of the
  // base, so the media layer's number is stored as it is.
  fieldOrder.DPropertyT<int>::Set(order == FieldOrder::kUnknown ? int(FieldOrderModes::Progressive)
                                                                : static_cast<int>(order));
  deinterlacingMode = DeinterlacingModes::None;
  const Rational<long long> rate = p.GetFrameRate();
  framerate = DSize(double(rate.numerator), double(rate.denominator));
  language = LanguageIdentifier(p);
  // The tick conversions of the base use this object and not the "TimeScale" property, so both are
  // set from the same value; a later write to the property alone does not change the conversions.
  ResetTimeScale(p.GetTimeScale());
  LoadMetadata();
}

void MoxVideoTrack::UpdateDuration() {
  MoxPtr<CVideoIndexer> indexer = VideoIndexer();
  if (!indexer) return;
  duration = indexer->GetDuration();
  // The bit rate is refreshed with the duration because both come from the indexer and can change
  // while the file is indexed.
  bitRate = indexer->GetBitRate();
}

void MoxVideoTrack::LoadMetadata() {
  MoxPtr<CVideoIndexer> indexer = VideoIndexer();
  if (!indexer) return;
  auto properties = MoxPtr<CVideoProperties>::FromReturned(indexer->GetProperties());
  // A missing indexer is passed over in silence, as for a track without an asset; an indexer
  // without properties is logged. Either way the old metadata stay.
  if (!properties) {
    Zell::Log("failed to get video properties when attempting to fill out video track metadata");
    return;
  }
  auto dictionary = MoxPtr<CDictionary<CString, CByteArray>>::FromReturned(properties->GetProperties());
  if (!dictionary) return;
  Zell::DObjectVector items;
  for (int32_t i = 0; i < dictionary->GetCount(); ++i) {
    auto key = MoxPtr<CString>::FromReturned(dictionary->GetKeyAt(i));
    auto value = MoxPtr<CByteArray>::FromReturned(dictionary->GetValueAt(i));
    // The value is only checked for presence; the item itself is made from the properties by key.
    // An entry lacking either half is skipped.
    if (!key || !value) continue;
    items.push_back(MoxMetadata::CreateFromProperties(properties.get(), key->GetChars()));
  }
  metadata = items;
}

MoxPtr<CVideoProperties> MoxVideoTrack::OutputVideoProperties() const {
  MoxPtr<CVideoProperties> source = VideoProperties();
  if (!source) return {};
  // Works on a copy, so the edits reach the writer without changing the source's description.
  auto output = MoxPtr<CVideoProperties>::Create(source.get());
  if (!output) return {};
  // The track's properties hold the shown geometry, while writers describe the stored picture, so
  // the ratio and the aperture are turned back first.
  const DSize ratio = StoredPixelAspectRatio(pixelAspectRatio());
  output->SetPixelAspectRatio(Rational<long>(TruncateToInt32(ratio.width), TruncateToInt32(ratio.height)));
  output->SetCleanAperture(TruncatedInsets(StoredInsets(cleanAperture())));
  output->SetColorSpace(colorspace());
  if (auto locale = Zell::DLocaleXp::CreateFromIdentifier(language())) {
    std::string code = locale->Alpha3();
    if (!code.empty()) {
      // Exactly three characters are read below, so a shorter code is padded with spaces and a
      // longer one cut. Without a locale or a code, the source's language remains.
      code.resize(3, ' ');
      output->SetLanguage(code[0], code[1], code[2]);
    }
  }
  return output;
}

std::shared_ptr<MoxTimeCode> MoxVideoTrack::FirstSampleTimeCode() const {
  auto result = Zell::DCreate<MoxTimeCode>();
  if (!VideoIndexer()) return result;
  // Always the file's first video medium, whatever this track's index; asked without starting it.
  MoxPtr<CAssetReader2> reader = Reader();
  auto compressed = MoxPtr<CAssetVideoIndexer>::FromReturned(reader ? reader->CreateCompressedVideoReader(0) : nullptr);
  CTimeCode timeCode;
  // Any negative status means there is no time code in the file. The fallback then uses the rate
  // of this track, not that of the first medium.
  if (!compressed || compressed->GetFirstSampleTimeCode(timeCode) < 0) {
    MoxPtr<CVideoProperties> properties = VideoProperties();
    if (!properties) return result;
    std::optional<CTimeCode> fallback = RateTimeCode(properties->GetTimeScale(), properties->GetFrameDuration());
    // A track without a usable rate keeps the default time code.
    if (!fallback) return result;
    timeCode = *fallback;
  }
  result->SetTimeCode(timeCode);
  return result;
}

std::optional<CTimeCode> MoxVideoTrack::RateTimeCode(long long timeScale, int64_t frameDuration) {
  if (timeScale <= 0 || frameDuration <= 0) return std::nullopt;
  // Adding a half before truncating rounds to the nearest whole rate: 30000 / 1001 is 29.97,
  // becomes 30.47 and gives 30.
  const double rate = double(timeScale) / double(frameDuration) + 0.5;
  const int32_t framesPerSecond = TruncateToInt32(rate);
  // A rate below one half rounds to 0 and is refused. A rate too large for 32 bits cannot equal
  // its converted value, so the comparison refuses it too.
  if (framesPerSecond <= 0 || double(framesPerSecond) != std::trunc(rate)) return std::nullopt;
  return CTimeCode(timeScale, frameDuration, framesPerSecond);
}

bool MoxVideoTrack::HasFirstSampleTimeCode() const {
  if (!VideoIndexer()) return false;
  // The time code counts only when the first video medium can be read for export: the compressed
  // reader must start.
  MoxPtr<CAssetReader2> reader = Reader();
  auto compressed = MoxPtr<CAssetVideoIndexer>::FromReturned(reader ? reader->CreateCompressedVideoReader(0) : nullptr);
  // From a successful Begin on, the reader has to be ended, whether or not a time code is found.
  if (!compressed || compressed->Begin() < 0) return false;
  CTimeCode timeCode;
  const bool has = compressed->GetFirstSampleTimeCode(timeCode) >= 0;
  compressed->End();
  return has;
}

void MoxVideoTrack::CompressorChanged() {
  auto current = compressor();
  if (!current) return;
  // The new compressor may already have its format, which would raise no change, so the
  // subsampling is taken over at once.
  UpdateSubsamplingFromCompressor();
  // Earlier compressors stay observed; their entries hold this track weakly and read the current one.
  current->formatString.AddObserver(Sharable(), [this] { UpdateSubsamplingFromCompressor(); });
}

void MoxVideoTrack::UpdateSubsamplingFromCompressor() {
  auto current = compressor();
  if (!current) return;
  const unsigned int code = current->AsFourForKeyPath("Format");
  // Every other code means 4:2:2, also one that is not a ProRes format. Without a compressor the
  // function has returned already and the last value stays.
  subsampling = (code == kProRes4444 || code == kProRes4444XQ) ? Subsampling::k444 : Subsampling::k422;
}
