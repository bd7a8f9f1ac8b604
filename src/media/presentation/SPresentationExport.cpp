// The presentation's export sources and writers, by its two export modes.

#include "core/util/Log.h"
#include "media/base/CheckedConversion.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxCompressor.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CAssetVideoIndexer.h"
#include "mox/video/CAssetVideoComposition.h"
#include "mox/video/CAssetVideoProcessorIPP.h"
#include "mox/writer/CAssetWriter.h"

using namespace Quillmarsh::Mox;
using Zell::DSize;
using Zell::DThickness;

namespace {

// A NaN edge counts as set: it still asks for the processor, which then receives 0.
bool HasCrop(const DThickness& crop) {
  return !(crop.left == 0) || !(crop.top == 0) || !(crop.right == 0) || !(crop.bottom == 0);
}

}  // namespace

// Passthrough hands out the compressed data; otherwise the track is decoded to its own format and
// sample rate, the format being the one SecondaryAudioChanged may have set to 'twos'.
MoxPtr<CAssetAudioReader> SPresentation::CreateExportAudioReader(std::shared_ptr<MoxAudioTrack> track) const {
  if (!track) return {};
  if (audioExportMode() == ExportModes::Passthrough) return track->CreateCompressedAudioReader();
  return track->CreateDecompressedAudioReader(static_cast<uint32_t>(track->format()), track->sampleRate());
}

// Chooses by the same mode as CreateExportAudioReader, so that compressed data meets a compressed
// writer and decoded data an encoding one. Changing the mode between the two calls would break the
// pair.
MoxPtr<CAssetAudioWriter> SPresentation::CreateExportAudioWriter(std::shared_ptr<MoxAudioTrack> track) const {
  if (!track) return {};
  if (audioExportMode() == ExportModes::Passthrough) return track->CreateCompressedAudioWriter();
  return track->CreateAudioWriter();
}

MoxPtr<CAssetVideoReader> SPresentation::CreateExportVideoReader() const {
  auto shown = asset();
  MoxPtr<CAssetReader2> reader = shown ? shown->Reader() : MoxPtr<CAssetReader2>();
  auto video = VideoTrack();
  if (!reader || !video) return {};
  // Returns before any edit is looked at: crop, resize and deinterlacing need decoded pictures and
  // have no effect on this path.
  if (videoExportMode() == ExportModes::Passthrough)
    return MoxPtr<CAssetVideoReader>::FromReturned(reader->CreateCompressedVideoReader(0));

  // The writer keeps the file's display matrix: pictures are processed and written as stored, with the
  // shown geometry of the edits turned back.
  auto decompressor = MoxPtr<CAssetVideoDecompressor>::FromReturned(reader->CreateDecompressedVideoReader(0));
  // Only a refused setting ends here. A missing decompressor passes on as an empty reader and is
  // returned as such below.
  if (decompressor && decompressor->SetDisplayMatrixApplied(false) != kOK) return {};
  auto decoded = decompressor.TypeCast<CAssetVideoReader>();
  const DThickness crop = video->StoredInsets(video->AppliedCrop());
  const bool processed = video->AppliesResize() || HasCrop(crop) ||
                         video->AppliedDeinterlacingMode() != MoxVideoTrack::DeinterlacingModes::None;
  // Without an edit the decoded reader is returned directly, which spares the processor and the
  // composition.
  if (!processed || !decoded) return decoded;

  const DSize target = video->StoredSize(video->resizedSize());
  // Fractions are cut off, not rounded: 1279.9 becomes 1279, and 0.6 becomes 0 and ends in the
  // empty result below.
  const int32_t width = TruncateToInt32(target.width);
  const int32_t height = TruncateToInt32(target.height);
  // Nothing is left of the picture to process into.
  if (width <= 0 || height <= 0) return {};
  auto processor = MoxPtr<CAssetVideoProcessor>::FromReturned(CAssetVideoProcessorIPP::Create());
  if (!processor) return {};
  processor->SetTargetFieldOrder(video->EffectiveFieldOrder());
  processor->SetDeinterlacingMode(static_cast<int32_t>(video->AppliedDeinterlacingMode()));
  processor->SetCrop(TruncatedInsets(crop));
  // Opaque black fills what the resize leaves uncovered.
  processor->SetResizeMode(static_cast<int32_t>(video->resizeMode()), 0.0, 0.0, 0.0, 1.0);
  processor->SetTargetDimensions(width, height);
  // The preview size and the clean aperture go through the same conversion to stored geometry as
  // the crop and the target, since the processor sees the pictures as stored. Passing one of them
  // as shown would mix two orientations.
  const DSize preview = video->StoredSize(video->displaySize());
  processor->SetPreviewDimensions(TruncateToInt32(preview.width), TruncateToInt32(preview.height));
  processor->SetCleanAperture(TruncatedInsets(video->StoredInsets(video->cleanAperture())));
  auto composition = MoxPtr<CAssetVideoComposition>::Create();
  if (!composition) return {};
  // The composition is itself a reader: it draws pictures from the decoder and runs them through
  // the processor, so the caller reads it like the plain decoded one.
  composition->SetSource(decoded.get());
  composition->SetProcessor(processor.get());
  return MoxPtr<CAssetVideoReader>::FromReturned(composition.Detach());
}

MoxPtr<CAssetVideoWriter> SPresentation::CreateVideoWriter() const {
  auto video = VideoTrack();
  if (!video) return {};
  if (videoExportMode() == ExportModes::Passthrough) {
    // A passthrough writer is built from a description alone, so without one there is nothing to
    // write by. The transcode path below depends on the track's compressor instead and returns
    // empty when none is set.
    MoxPtr<CVideoProperties> properties = video->OutputVideoProperties();
    if (!properties) {
      Zell::Log("failed to get video properties for passthru video writer");
      return {};
    }
    return MoxPtr<CAssetVideoWriter>::Create(properties.get());
  }
  auto compressor = video->compressor();
  if (!compressor) return {};
  return MoxPtr<CAssetVideoWriter>::FromReturned(compressor->CreateVideoCompressor());
}

// Asks with the very reader the export would use, which in passthrough mode delivers compressed
// data. Only kErrUnsupported counts as a no; another error from CanCopy leaves the answer true, so
// true does not promise that the export succeeds.
bool SPresentation::MovieHoldsVideo() const {
  if (!VideoTrack() || videoExportMode() != ExportModes::Passthrough) return true;
  MoxPtr<CAssetVideoReader> reader = CreateExportVideoReader();
  return !reader || CAssetWriter::CanCopy(FourCC("mov "), reader.get()) != kErrUnsupported;
}

// Follows the same rule as the video test, but for one track, so tracks of one presentation can
// get different answers.
bool SPresentation::MovieHoldsAudio(const std::shared_ptr<MoxAudioTrack>& track) const {
  if (!track || audioExportMode() != ExportModes::Passthrough) return true;
  MoxPtr<CAssetAudioReader> reader = CreateExportAudioReader(track);
  return !reader || CAssetWriter::CanCopy(FourCC("mov "), reader.get()) != kErrUnsupported;
}
