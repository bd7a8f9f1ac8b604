// The recent items' thumbnails: the worker reads each queued file and chooses a frame that is not
// plain; the UI thread turns it into a picture of display geometry for the file's items.
//
// Worker thread: DrainThumbnailQueue, LoadOneAsset, IsPlainFrame. It touches no item, list or other
// object of the user interface; what it found reaches the UI thread through a posted function that
// holds the controller weakly. UI thread: MakeThumbnail, ShowAudioOnly, SetImageForPath.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

#include "SplashController.h"
#include "ThumbnailFrame.h"
#include "app/application/DApp.h"
#include "core/object/DCreate.h"
#include "core/util/Log.h"
#include "media/asset/MoxInventoryHolder.h"
#include "mox/base/CString.h"
#include "mox/base/FourCC.h"
#include "mox/base/RObject.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/CAssetVideoDecompressor.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CPixelDataReference.h"
#include "mox/video/CAssetVideoProcessorIPP.h"
#include "views/images/DImage.h"

namespace Mox = Quillmarsh::Mox;

namespace {

constexpr int32_t kThumbnailDecoderThreads = 1;
// Stretched to the target size by the scaler's bicubic filter (libswscale's default).
constexpr int32_t kResizeStretch = 4;
constexpr int32_t kDeinterlaceFramePerFrame = 1;

// The picture of a processed frame; unfilled when the frame holds no packed pixels. Its size is the
// frame's own, and the rows are read only as far as the frame's bytes go.
void FillFromBGRA(Zell::DImage& image, Mox::CVideoSample* frame) {
  Mox::RObject<Mox::CMediaSampleDataReference> data(frame ? frame->GetDataReference() : nullptr);
  if (!data || !data->IsType(Mox::CPixelDataReference::kType)) return;
  const auto* pixels = static_cast<const Mox::CPixelDataReference*>(data.get());
  Mox::CLockedDataReference locked(data.get());
  const int32_t width = pixels->GetWidth();
  const int32_t height = pixels->GetHeight();
  const int32_t stride = locked.GetStride();
  if (!locked.GetData() || width <= 0 || height <= 0 || stride < int64_t(width) * 4) return;
  if (uint64_t(stride) * uint64_t(height - 1) + uint64_t(width) * 4 > locked.GetLength()) return;
  image.FromBGRA(locked.GetData(), width, height, stride);
}

// w × numerator / denominator in 64 bits, truncated, kept within 32 bits.
int32_t SquarePixelWidth(int32_t width, const Mox::Rational<long>& ratio) {
  const int64_t corrected = int64_t(width) * int64_t(ratio.numerator) / int64_t(ratio.denominator);
  return int32_t(
      std::clamp<int64_t>(corrected, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::mutex gPosterMutex;
SplashController::ResultPoster& Poster() {
  static SplashController::ResultPoster poster;  // guarded by gPosterMutex
  return poster;
}

}  // namespace

SplashController::ResultPoster SplashController::SetResultPoster(ResultPoster poster) {
  std::lock_guard lock(gPosterMutex);
  return std::exchange(Poster(), std::move(poster));
}

void SplashController::PostResult(std::function<void()> function) {
  ResultPoster poster;
  {
    std::lock_guard lock(gPosterMutex);
    poster = Poster();
  }
  if (poster)
    poster(std::move(function));
  else
    Zell::DPerformOnMainThread(std::move(function));
}

void SplashController::DrainThumbnailQueue() {
  for (;;) {
    std::string path;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) return;
      path = std::move(queue_.front());
      queue_.pop_front();
    }
    if (!path.empty()) LoadOneAsset(path);
  }
}

void SplashController::LoadOneAsset(const std::string& path) {
  MoxInventoryHolder::CodecInventory();
  Mox::RObject<Mox::CString> name(new Mox::CString(path.c_str()));
  Mox::RObject<Mox::CAssetReader2> reader(Mox::CAssetReader2::Create(name.get()));
  if (!reader) return;
  const std::weak_ptr<SplashController> weak = self_;
  if (reader->GetVideoMediaCount() == 0 && reader->GetAudioMediaCount() > 0) {
    PostResult([weak, path] {
      if (auto self = weak.lock()) self->ShowAudioOnly(path);
    });
    return;
  }
  Mox::RObject<Mox::CAssetVideoDecompressor> decoder = CreateThumbnailDecoder(*reader);
  if (!decoder) return;
  if (decoder->SetOutputFormat(Mox::FourCC("BGRA")) < 0) {
    Zell::Log("SplashController::LoadOneAsset: Cannot set format to PackedBGRA\n");
    return;
  }
  if (decoder->Begin() < 0) {
    Zell::Log("SplashController::LoadOneAsset: Begin failed\n");
    return;
  }
  Mox::RObject<Mox::CVideoProperties> decoded(decoder->GetProperties());
  if (!decoded) return;
  Mox::RObject<Mox::CVideoIndexer> indexer(reader->GetVideoIndexer(0));
  Mox::RObject<Mox::CVideoProperties> stored(indexer ? indexer->GetProperties() : nullptr);
  if (stored) {
    const Mox::Rational<long> a = decoded->GetPixelAspectRatio();
    const Mox::Rational<long> b = stored->GetPixelAspectRatio();
    if (int64_t(a.numerator) * b.denominator != int64_t(a.denominator) * b.numerator)
      Zell::Log("video decompressor par is not the same as the video indexer par");
  }
  const int32_t width = int32_t(decoded->GetWidth());
  const int32_t height = int32_t(decoded->GetHeight());

  // Plain frames (black leaders, slates) are passed over; only every fifteenth read is tested, and
  // the choice ends with whatever the last read gave.
  Mox::RObject<Mox::CVideoSample> current;
  Mox::RObject<Mox::CVideoSample> lastGood;
  for (int reads = 0;;) {
    if (reads >= kMostReads) break;
    ++reads;
    current.SafeRelease();
    const Mox::Status status = decoder->ReadSample(*&current);
    if (status == Mox::kNotYetAvailable) {
      current.SafeRelease();
      Zell::SleepMilliseconds(kNotYetAvailableWaitMs);
      continue;
    }
    if (!current) {
      const long long scale = decoded->GetTimeScale();
      const double seconds = scale > 0 ? double(decoder->GetNextPosition()) / double(scale) : 0.0;
      Zell::Log("SplashController::LoadOneAsset: No sample for %s at %f", path.c_str(), seconds);
      current = lastGood;
      break;
    }
    lastGood = current;
    if (reads % kTestEvery != 1) continue;
    if (!IsPlainFrame(current.get(), width, height)) break;
  }
  // A last read that only had to wait leaves the frame read before it.
  if (!current) current = lastGood;
  if (!current) {
    Zell::Log("SplashController::LoadOneAsset: failed to find a thumbnail sample");
    return;
  }
  if (!current->HasDataReference()) {
    Zell::Log("SplashController::LoadOneAsset: thumbnail sample has no data ref");
    return;
  }
  ThumbnailFrame result{weak, decoded, stored, width, height, current, path};
  PostResult([result = std::move(result)] { MakeThumbnail(result); });
}

Mox::RObject<Mox::CAssetVideoDecompressor> SplashController::CreateThumbnailDecoder(Mox::CAssetReader2& reader) {
  return Mox::RObject<Mox::CAssetVideoDecompressor>(reader.CreateDecompressedVideoReader(0, kThumbnailDecoderThreads));
}

bool SplashController::IsPlainFrame(Mox::CVideoSample* frame, int32_t width, int32_t height) {
  Mox::RObject<Mox::CMediaSampleDataReference> data(frame ? frame->GetDataReference() : nullptr);
  if (!data || !data->IsType(Mox::CPixelDataReference::kType)) return true;
  const auto* pixels = static_cast<const Mox::CPixelDataReference*>(data.get());
  Mox::CLockedDataReference locked(data.get());
  const uint8_t* base = locked.GetData();
  const int64_t stride = locked.GetStride();
  if (!base || stride <= 0 || width <= 0 || height <= 0) return true;
  // The block from the declared size, within the frame's own rows, pixels and bytes: a decoder's
  // size can change inside a stream.
  const int64_t firstRow = height / 8;
  const int64_t firstColumn = width / 8;
  const int64_t endColumn = std::min<int64_t>({width / 4, pixels->GetWidth(), stride / 4});
  const int64_t length = int64_t(locked.GetLength());
  const int64_t rowBytes = std::max<int64_t>(endColumn, 0) * 4;
  const int64_t rowsInBytes = length >= rowBytes ? (length - rowBytes) / stride + 1 : 0;
  const int64_t endRow = std::min<int64_t>({height / 4, pixels->GetHeight(), rowsInBytes});
  double sum[3] = {};
  double squares[3] = {};
  int64_t n = 0;
  for (int64_t row = firstRow; row < endRow; ++row) {
    const uint8_t* line = base + row * stride;
    for (int64_t column = firstColumn; column < endColumn; ++column) {
      const uint8_t* pixel = line + column * 4;
      for (int channel = 0; channel < 3; ++channel) {
        const double value = pixel[channel];
        sum[channel] += value;
        squares[channel] += value * value;
      }
      ++n;
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    const double variance = n >= 2 ? (squares[channel] - sum[channel] * sum[channel] / double(n)) / double(n - 1) : 0.0;
    if (!(variance > kLeastVariance)) return true;
  }
  return false;
}

void SplashController::MakeThumbnail(const ThumbnailFrame& result) {
  auto self = result.controller.lock();
  if (!self) return;
  Mox::RObject<Mox::CAssetVideoProcessor> processor(Mox::CAssetVideoProcessorIPP::Create());
  if (!processor) {
    Zell::Log("failed to begin welcome screen thumbnail video processor");
    return;
  }
  processor->SetInputProperties(result.decoded.get());
  const Mox::CVideoProperties* stored = result.stored.get();
  // A file that does not say how its pictures were scanned counts as progressive, as in the model.
  const long order = stored ? stored->GetFieldOrder() : Mox::FieldOrder::kProgressive;
  if (order != Mox::FieldOrder::kProgressive && order != Mox::FieldOrder::kUnknown) {
    processor->SetDeinterlacingMode(kDeinterlaceFramePerFrame);
    processor->SetTargetFieldOrder(Mox::FieldOrder::kProgressive);
  }
  int32_t width = result.width;
  int32_t height = result.height;
  const Mox::Rectangle32 clean = stored ? stored->GetCleanAperture() : Mox::Rectangle32{};
  if (!clean.IsEmpty()) {
    height -= clean.top + clean.bottom;
    width -= clean.left + clean.right;
    processor->SetCrop(clean);
  }
  const Mox::Rational<long> ratio = stored ? stored->GetPixelAspectRatio() : Mox::Rational<long>{};
  if (ratio.numerator > 0 && ratio.denominator > 0) width = SquarePixelWidth(width, ratio);
  processor->SetTargetDimensions(width, height);
  processor->SetResizeMode(kResizeStretch, 0.0, 0.0, 0.0, 1.0);
  if (processor->Begin() != Mox::kOK) {
    Zell::Log("failed to begin welcome screen thumbnail video processor");
    return;
  }
  if (processor->AddSourceSample(result.frame.get(), nullptr) != Mox::kOK) {
    Zell::Log("failed to add sample to welcome screen thumbnail video processor");
    return;
  }
  Mox::RObject<Mox::CVideoSample> target;
  if (processor->GetTargetSample(*&target) != Mox::kOK) {
    Zell::Log("failed to read sample from welcome screen thumbnail video processor");
    return;
  }
  processor->End();
  auto image = Zell::DCreate<Zell::DImage>();
  FillFromBGRA(*image, target.get());
  image->proportional_ = true;
  image->width_ = kThumbnailWidth;
  self->SetImageForPath(result.path, image);
}
