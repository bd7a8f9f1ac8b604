// The player's video loading: the decoded video reader with its decoder threads and the format
// negotiated with the video surface, the frame cache with its look-ahead reader, and the surface's
// deinterlace. UI thread only.
#include "playback/PlayerMediaXp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/util/Log.h"
#include "core/util/SystemInfo.h"
#include "mox/base/FourCC.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/reader/CVideoIndexer.h"
#include "playback/CachingVideoReader.h"
#include "playback/PlayerControllerXp.h"
#include "video/drawing/VideoFormatHooks.h"

using namespace Quillmarsh::Mox;

// --- Decoder threads ---

int32_t PlayerMediaXp::DecoderThreadsFor(const CVideoProperties* properties, unsigned cores) {
  // One thread per 1080p stream at 30 frames a second, or 62,208,000 pixels a second. 3840 by 2160
  // at 60 is eight times that: 8 - 0.01 rounds up to 8 threads, if the machine has as many cores.
  constexpr double kPixelsPerThread = 1920.0 * 1080.0 * 30.0;
  // A core count of 0 is taken as 1, and 64 is the ceiling.
  const int32_t most = int32_t(std::clamp<unsigned>(cores, 1, 64));
  if (!properties) return 1;
  // A rate that is not finite or not above zero is replaced by 30 below, so a broken rate still
  // gives a usable estimate.
  const double fps = properties->GetFrameRate().ToDouble();
  const double rate =
      double(properties->GetWidth()) * double(properties->GetHeight()) * (std::isfinite(fps) && fps > 0 ? fps : 30.0);
  if (!(rate > 0)) return 1;
  // A little under the full rate still counts as one (29.97 is 30 here).
  const double threads = std::ceil(rate / kPixelsPerThread - 0.01);
  // Compared as doubles before the cast, so a huge rate cannot overflow int32_t. The lower bound
  // matters for tiny pictures: 160 by 120 at 15 gives about 0.005 - 0.01, which rounds up to 0.
  return threads >= double(most) ? most : std::max<int32_t>(1, int32_t(threads));
}

// From six cores on, two are left for other work: 8 gives 6 and 6 gives 4, while 5 keeps all 5.
int32_t PlayerMediaXp::LookAheadThreadsFor(unsigned cores) {
  const int32_t most = int32_t(std::clamp<unsigned>(cores, 1, 64));
  return most >= 6 ? most - 2 : most;
}

// --- Video ---

MoxPtr<CAssetVideoReader> PlayerMediaXp::CreateDecompressedVideoReader(int32_t threads) {
  return presentation_ ? presentation_->CreateDecompressedVideoReader(threads).TypeCast<CAssetVideoReader>()
                       : MoxPtr<CAssetVideoReader>();
}

uint32_t PlayerMediaXp::ChooseVideoFormat(const CVideoProperties* native) {
  return Tavrel::VideoFormatHooks::ChooseVideoFormat(native);
}

uint32_t PlayerMediaXp::PickVideoFormat(CValueList<unsigned int>* formats) {
  return Tavrel::VideoFormatHooks::PickVideoFormat(videoSurface_.get(), formats);
}

bool PlayerMediaXp::GetVideoGraphicsContext(CGraphicsContext*& out) {
  return Tavrel::VideoFormatHooks::GetVideoGraphicsContext(out);
}

bool PlayerMediaXp::CreateGraphicsContext(CGraphicsContext*& out) {
  return Tavrel::VideoFormatHooks::CreateGraphicsContext(videoSurface_.get(), out);
}

// Makes the reader, settles a format with the surface, begins the reader, checks what it delivers,
// then wraps it in the cache. Each early return comes before SetVideoReader, so a failed load
// hands the player no new reader.
void PlayerMediaXp::LoadVideo() {
  if (!presentation_ || !Player().VideoViewObject()) return;
  MoxPtr<CVideoProperties> native = presentation_->VideoProperties();
  if (!native)
    Zell::Log("The video track properties could not be read.");
  else
    Zell::Log("Encoded video format: %s", FourCCToString(native->GetFormat()).c_str());

  // The thread count is given when the reader is made: changing it later starts the decoder again.
  const int32_t threads = native ? DecoderThreadsFor(native.get(), Zell::UsableCores()) : 0;
  MoxPtr<CAssetVideoReader> reader = CreateDecompressedVideoReader(threads);
  if (!reader) {
    ShowErrorAlert("The video media could not be read.", "It may be unsupported.");
    return;
  }
  // Null when the reader is not a decoder; the steps that need one test for it.
  MoxPtr<CAssetVideoDecompressor> decompressor = reader.TypeCast<CAssetVideoDecompressor>();
  if (decompressor && decompressor->ReadMetadata(1) < 0)
    ShowWarningAlert("The video metadata could not be read.", "Timecode may be lost.");
  if (decompressor) Zell::Log("video decoder threads: %d", int(decompressor->GetDecoderThreads()));

  // The surface is kept between loads, which is why it can still carry the format of an earlier
  // one and is reset below.
  if (!videoSurface_) videoSurface_ = CreateVideoSurface();
  if (!videoSurface_) {
    ShowErrorMessage("Unable to create video surface.");
    return;
  }
  if (videoSurface_->Properties()) {
    Zell::Log("attempt to load video reader when video surface already has format");
    videoSurface_->ResetFormat();
  }

  // A reader other than the decoder offers the one format it delivers.
  MoxPtr<CValueList<unsigned int>> formats;
  if (decompressor) {
    formats = MoxPtr<CValueList<unsigned int>>::FromReturned(decompressor->GetOutputFormats());
  } else if (MoxPtr<CVideoProperties> own = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties())) {
    formats = MoxPtr<CValueList<unsigned int>>::Create();
    if (formats) formats->Add(own->GetFormat());
  }
  if (!formats || formats->GetCount() == 0) {
    Zell::Log("failed to get list of video reader output formats");
    return;
  }
  // The list is built only for the log line, so it is skipped when logging is off.
  if (Zell::IsLoggingEnabled()) {
    std::string list;
    for (auto* node = formats->GetHead(); node; node = node->next)
      list += (list.empty() ? "" : ", ") + FourCCToString(node->value->Get());
    Zell::Log("available decompressed video formats: %s", list.c_str());
  }
  // Zero stands for no choice. The encoded format is asked first, then the reader's list together
  // with the surface, and last the surface's default.
  uint32_t format = native ? ChooseVideoFormat(native.get()) : 0;
  if (format == 0) format = PickVideoFormat(formats.get());
  if (format == 0) format = videoSurface_->DefaultMoxFormat();
  Zell::Log("using decompressed video format: %s", FourCCToString(format).c_str());

  CGraphicsContext* rawContext = nullptr;
  if (!GetVideoGraphicsContext(rawContext)) {
    Zell::Log("failed to create playback graphics context");
    return;
  }
  MoxPtr<CGraphicsContext> context = MoxPtr<CGraphicsContext>::FromReturned(rawContext);
  // Set before Begin, with the properties read after it, so the surface is given the format that
  // the reader really delivers.
  if (decompressor) decompressor->SetOutputFormat(format);
  if (reader->Begin() < 0) {
    ShowErrorMessage("An error occurred while reading the video.");
    return;
  }

  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(reader->GetProperties());
  if (!properties) {
    Zell::Log("failed to get video reader properties after calling Begin");
    return;
  }
  // Time scale, frame duration and rate are all checked before SetFormat, so bad values never
  // reach the surface.
  if (properties->GetTimeScale() < 1) {
    ShowErrorMessage("An invalid video timescale was encountered.");
    return;
  }
  if (properties->GetFrameDuration() < 1) {
    ShowErrorMessage("An invalid video frame duration was encountered.");
    return;
  }
  const auto rate = properties->GetFrameRate();
  if (rate.numerator == 0 || rate.denominator == 0) {
    ShowErrorMessage("An invalid video frame rate was encountered.");
    return;
  }
  if (!videoSurface_->SetFormat(properties.get(), nullptr)) {
    Zell::Log("failed to initialize the video surface");
    return;
  }
  // Done on each load, because the surface may be new and the track may have another deinterlacing
  // mode.
  UpdateDeinterlace();
  // Backward steps take frames from the cache; playback turns it off (see VideoChain::SetFrameCaching).
  const std::shared_ptr<MoxVideoTrack> videoTrack = presentation_->VideoTrack();
  MoxPtr<CVideoIndexer> videoIndexer = videoTrack ? videoTrack->VideoIndexer() : MoxPtr<CVideoIndexer>();
  MoxPtr<Tavrel::CachingVideoReader> cached = MoxPtr<Tavrel::CachingVideoReader>::FromReturned(
      Tavrel::CachingVideoReader::Create(reader.get(), Tavrel::CachingVideoReader::KeyFramesOf(videoIndexer.get())));
  // The cache is optional: if it cannot be made or begun, the plain reader goes to the player
  // instead.
  if (cached && cached->Begin() == kOK) {
    // The group of pictures before the frame shown is decoded ahead on a reader made as this one, on
    // threads of its own count (LookAheadThreadsFor).
    if (decompressor) {
      const int32_t aheadThreads = LookAheadThreadsFor(Zell::UsableCores());
      // The function owns a share of the presentation and copies of the format and thread count,
      // so it does not depend on this object when it runs later. Using the same format keeps
      // frames decoded ahead interchangeable with those of the main reader.
      cached->SetLookAhead([presentation = presentation_, format, aheadThreads]() -> MoxPtr<CAssetVideoReader> {
        MoxPtr<CAssetVideoDecompressor> own = presentation->CreateDecompressedVideoReader(aheadThreads);
        if (!own) return {};
        // The result is ignored, since the main reader has already warned about unreadable
        // metadata.
        own->ReadMetadata(1);
        own->SetOutputFormat(format);
        // Stays null when Begin fails, so the caller gets either a reader that has begun or none.
        MoxPtr<CAssetVideoReader> begun;
        if (own->Begin() >= 0) begun.Acquire(own.get());
        return begun;
      });
    }
    // From here reader is the cache, which was created around the decoder, so the player reads
    // through it.
    reader.Acquire(cached.get());
  }
  Player().SetVideoReader(reader);
}

// Copies the track's mode to the surface as a flag: only SingleRate sets it, while another mode or
// a missing track clears it.
void PlayerMediaXp::UpdateDeinterlace() {
  if (!videoSurface_) return;
  const std::shared_ptr<MoxVideoTrack> track = presentation_ ? presentation_->VideoTrack() : nullptr;
  videoSurface_->deinterlace =
      track && track->AppliedDeinterlacingMode() == MoxVideoTrack::DeinterlacingModes::SingleRate;
}
