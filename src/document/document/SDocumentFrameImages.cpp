/*
 * Turns a moment of the video into a still picture for a presentation or a chapter. Requests wait
 * in a queue as a key and a time; the worker takes one, decodes its frame and posts the result to
 * the main thread, where the key decides who receives the picture. The conversion to an image
 * happens there too, with the crop, resizing and deinterlacing of the presentation's video track.
 * The asset reader is the state shared between threads, so it is reached only through its locked
 * accessors. A request that fails at some step leaves the earlier picture in place.
 */
#include "document/document/SDocument.h"

#include "app/application/DApp.h"
#include "core/object/DCreate.h"
#include "core/util/Log.h"
#include "mox/sample/CLockedDataReference.h"
#include "mox/sample/CMediaSampleDataReference.h"
#include "mox/base/Status.h"
#include "mox/reader/CAssetVideoDecompressor.h"

namespace Mox = Quillmarsh::Mox;

void SDocument::QueueFrameImageRequest(FrameImageRequest request) {
  frameImageQueue_.Queue(std::move(request), [this] { frameImageWorker_.Signal(); });
}

// Each chapter is asked for under its uuid, the key by which DeliverFrameImage finds it again.
// Chapter times are in ticks and are converted by the current video track, so without a track
// nothing is queued.
void SDocument::RequestChapterImages() {
  auto track = CurrentVideoTrack();
  if (!track) return;
  for (const auto& chapter : chapters()) {
    if (chapter) QueueFrameImageRequest({chapter->uuid(), track->FromTicks(chapter->time())});
  }
}

void SDocument::ScheduleChapterImages() {
  PerformOnceAfterChanges("RequestChapterImages", &SDocument::RequestChapterImages);
}

// Handles at most one request per call. A request whose frame cannot be read is dropped, not
// queued again.
void SDocument::ProcessFrameImageRequests() {
  auto request = frameImageQueue_.TakeFront();
  if (!request) return;
  MoxPtr<Mox::CVideoSample> sample;
  MoxPtr<Mox::CVideoProperties> properties;
  if (!GetImageForFrame(request->time, sample, properties) || !sample || !properties) return;
  // The weak reference lets the document go while the result is waiting for the main thread; the
  // picture is then discarded. The lambda owns the sample, the properties and the key, since the
  // request is gone by the time it runs.
  Zell::DPerformOnMainThread([weak = weakSelf_, sample = std::move(sample), properties = std::move(properties),
                              key = std::move(request->key)] {
    if (auto document = weak.lock()) document->DeliverFrameImage(properties, sample, key);
  });
}

void SDocument::SetAssetReader(MoxPtr<Mox::CAssetReader2> reader) {
  std::lock_guard lock(assetReaderMutex_);
  assetReader_ = std::move(reader);
}

MoxPtr<Mox::CAssetReader2> SDocument::AssetReader() const {
  // The lock covers the copying of the pointer only. The caller works on with its own reference,
  // even if SetAssetReader replaces the reader meanwhile.
  std::lock_guard lock(assetReaderMutex_);
  return assetReader_;
}

// Makes a new reader for video track 0 at each call, so one request's position never affects the
// next. Empty when there is no asset reader or a step fails.
MoxPtr<Mox::CAssetVideoReader> SDocument::CreateFrameImageReader() {
  auto assetReader = AssetReader();
  if (!assetReader) return {};
  auto reader = MoxPtr<Mox::CAssetVideoDecompressor>::FromReturned(assetReader->CreateDecompressedVideoReader(0));
  if (!reader) {
    Zell::Log("SDocument::GetImageForFrame: Cannot create the video reader");
    return {};
  }
  if (reader->SetOutputFormat(Mox::FourCC("BGRA")) < 0) {
    Zell::Log("SDocument::GetImageForFrame: Cannot set format to PackedBGRA");
    return {};
  }
  MoxPtr<Mox::CAssetVideoReader> result;
  result.Acquire(reader.get());
  return result;
}

// Blocks while the frame is not yet available, so it belongs on the worker. Both results are
// assigned only after every step has succeeded; on false they are as the caller passed them.
bool SDocument::GetImageForFrame(int64_t time, MoxPtr<Mox::CVideoSample>& sample,
                                 MoxPtr<Mox::CVideoProperties>& properties) {
  auto reader = CreateFrameImageReader();
  if (!reader) return false;
  if (reader->Begin() < 0) {
    Zell::Log("SDocument::GetImageForFrame: Begin failed");
    return false;
  }
  // The file may still be indexing up to the frame. A stopped worker gives up, so that the
  // document's destruction joins it within one pause.
  const auto retry = [this](auto step) {
    // The step runs once even when the worker has stopped; only repeats depend on it. A frame that
    // becomes available after 250 ms is found by the fourth try, at about 300 ms.
    Mox::Status status = step();
    while (status == Mox::kNotYetAvailable && frameImageWorker_.IsRunning()) {
      Zell::SleepMilliseconds(100);
      status = step();
    }
    return status;
  };
  if (retry([&] { return reader->Seek(time, false); }) < 0) {
    Zell::Log("SDocument::GetImageForFrame: Seek %lld failed", static_cast<long long>(time));
    return false;
  }
  MoxPtr<Mox::CVideoSample> read;
  if (retry([&] { return reader->ReadSample(*&read); }) < 0) {
    Zell::Log("SDocument::GetImageForFrame: ReadSample %lld failed", static_cast<long long>(time));
    return false;
  }
  // A successful status alone is not enough: a sample may be missing or carry no data to convert.
  if (!read || !read->HasDataReference()) {
    Zell::Log("SDocument::GetImageForFrame: No data reference for sample");
    return false;
  }
  properties.Adopt(reader->GetProperties());
  sample = std::move(read);
  return true;
}

void SDocument::DeliverFrameImage(MoxPtr<Mox::CVideoProperties> properties, MoxPtr<Mox::CVideoSample> sample,
                                  const std::string& key) {
  // The keys are compared now, not when the request was made, so a result whose key no longer
  // belongs to a presentation or a chapter is dropped. Both presentations must exist, even for a
  // chapter's picture.
  auto inspect = inspectPresentation();
  auto edit = editPresentation();
  if (!inspect || !edit) return;
  std::shared_ptr<SPresentation> target;
  if (key == inspect->frameImageKey) target = inspect;
  if (key == edit->frameImageKey) target = edit;  // the edit presentation wins a tie
  std::shared_ptr<SChapter> chapter;
  if (!target) {
    for (const auto& candidate : chapters()) {
      if (candidate && candidate->uuid() == key) {
        chapter = candidate;
        break;
      }
    }
    if (!chapter) return;
  }
  Tavrel::VideoSampleSet frame;
  frame.videoSample = std::move(sample);
  // A chapter has no track settings of its own, so its picture takes those of the current
  // presentation.
  auto image = ImageFromFrame(frame, std::move(properties), target ? target : presentation(), true);
  if (!image) return;  // the requester keeps its previous image
  image->proportional_ = true;
  if (target) {
    target->trimImage = image;
  } else {
    chapter->image = image;
  }
}

namespace {

// The casts cut fractions off towards zero: an edge of 10.75 becomes 10.
Mox::Rectangle32 WholeEdges(const Zell::DThickness& edges) {
  Mox::Rectangle32 rectangle;
  rectangle.top = static_cast<int32_t>(edges.top);
  rectangle.bottom = static_cast<int32_t>(edges.bottom);
  rectangle.left = static_cast<int32_t>(edges.left);
  rectangle.right = static_cast<int32_t>(edges.right);
  return rectangle;
}

// Compares before any rounding, so an edge of 0.5 is not zero here although WholeEdges makes it 0.
bool IsZero(const Zell::DThickness& edges) {
  return edges.left == 0 && edges.top == 0 && edges.right == 0 && edges.bottom == 0;
}

constexpr int32_t kProgressive = 1;
constexpr int32_t kStretch = static_cast<int32_t>(MoxVideoTrack::ResizeModes::Stretch);

}  // namespace

// Runs one frame through a processor whose input, crop and size are already set, since Begin comes
// before the sample is added. A failure may leave targetProperties filled, so the results count
// only on true.
bool SDocument::ConvertFrameForImageExport(FrameImageProcessor& processor, Mox::CVideoSample* source,
                                           Mox::CSubtitleSample* subtitle, MoxPtr<Mox::CVideoSample>& target,
                                           MoxPtr<Mox::CVideoProperties>& targetProperties) {
  if (processor.ForceFormatConversion(true) < 0) {
    Zell::Log("failed to force video processor to do format conversion");
    return false;
  }
  if (processor.Begin() < 0) {
    Zell::Log("failed to begin video processor for image export");
    return false;
  }
  if (processor.GetOutputProperties(*&targetProperties) < 0 || !targetProperties) {
    Zell::Log("failed to get ouput properties from video processor for image export");
    return false;
  }
  if (processor.AddSourceSample(source, subtitle) < 0 || processor.GetTargetSample(*&target) < 0) {
    Zell::Log("failed to add sample to video processor for image export");
    return false;
  }
  if (!target) {
    Zell::Log("output sample from video processor for image export is null");
    return false;
  }
  return true;
}

std::shared_ptr<Zell::DImage> SDocument::ImageFromFrame(const Tavrel::VideoSampleSet& frame,
                                                        MoxPtr<Mox::CVideoProperties> properties,
                                                        std::shared_ptr<SPresentation> presentation,
                                                        bool forceDeinterlace) {
  auto asset = presentation ? presentation->asset() : nullptr;
  auto track = asset ? asset->videoTrack() : nullptr;
  if (!frame.videoSample || !properties || !track) return nullptr;
  auto processor = CreateFrameProcessor();
  if (!processor) return nullptr;
  processor->SetInputProperties(properties.get());

  auto mode = static_cast<int32_t>(track->AppliedDeinterlacingMode());
  auto order = track->EffectiveFieldOrder();
  // Forcing applies only where the track has mode 0 and a field order other than progressive; a
  // mode already chosen is kept. Mode 0 with order 2 becomes mode 1 with order 1, while mode 2
  // with order 2 stays.
  if (forceDeinterlace && mode == 0 && order != kProgressive) {
    mode = 1;
    order = kProgressive;
  }
  processor->SetDeinterlacingMode(mode);
  processor->SetTargetFieldOrder(order);

  const bool resizes = track->AppliesResize();
  const Zell::DThickness aperture = track->cleanAperture();
  // The aperture's edges are measured on the resized picture, so with resizing they cannot join
  // the crop of the source and need a pass of their own.
  const bool secondPass = resizes && !IsZero(aperture);
  Zell::DThickness crop = track->AppliedCrop();
  // Without resizing both are measured on the same picture and one crop does: a crop of 8 and an
  // aperture of 4 on the left remove 12. They are added before the fractions are cut off.
  if (!resizes) {
    crop.left += aperture.left;
    crop.top += aperture.top;
    crop.right += aperture.right;
    crop.bottom += aperture.bottom;
  }
  if (!IsZero(crop)) processor->SetCrop(WholeEdges(crop));
  if (resizes) processor->SetResizeMode(static_cast<int32_t>(track->resizeMode()), 0, 0, 0, 1);
  // A first of two passes must produce the resized size, or the aperture would be cut at the wrong
  // scale.
  const Zell::DSize size = secondPass ? track->resizedSize() : track->displaySize();
  processor->SetTargetDimensions(static_cast<int32_t>(size.width), static_cast<int32_t>(size.height));

  MoxPtr<Mox::CVideoSample> target;
  MoxPtr<Mox::CVideoProperties> targetProperties;
  if (!secondPass) {
    if (!ConvertFrameForImageExport(*processor, frame.videoSample.get(), frame.subtitleSample.get(), target,
                                    targetProperties)) {
      return nullptr;
    }
  } else {
    // The clean aperture is cut from the resized picture, which is then scaled to the display size.
    MoxPtr<Mox::CVideoSample> intermediate;
    MoxPtr<Mox::CVideoProperties> intermediateProperties;
    // The subtitle is held back until the second pass, otherwise it would be cropped and stretched
    // with the picture.
    if (!ConvertFrameForImageExport(*processor, frame.videoSample.get(), nullptr, intermediate,
                                    intermediateProperties)) {
      return nullptr;
    }
    auto second = CreateFrameProcessor();
    if (!second) return nullptr;
    second->SetInputProperties(intermediateProperties.get());
    second->SetCrop(WholeEdges(aperture));
    // A resized width of 1000 with 10 cut from each side leaves 980, which is stretched to the
    // display width.
    second->SetResizeMode(kStretch, 0, 0, 0, 1);
    const Zell::DSize display = track->displaySize();
    second->SetTargetDimensions(static_cast<int32_t>(display.width), static_cast<int32_t>(display.height));
    if (!ConvertFrameForImageExport(*second, intermediate.get(), frame.subtitleSample.get(), target,
                                    targetProperties)) {
      return nullptr;
    }
  }

  auto data = MoxPtr<Mox::CMediaSampleDataReference>::FromReturned(target->GetDataReference());
  // The pixels are reachable only while this lock lives, so FromBGRA must run within its scope. It
  // is declared after data and therefore released before it.
  Mox::CLockedDataReference locked(data.get());
  if (!locked.IsLocked()) return nullptr;
  auto image = Zell::DCreate<Zell::DImage>();
  // Width and height come from the last processor's output, and the stride from the lock, as a row
  // in memory may be longer than its pixels.
  if (!image->FromBGRA(locked.GetData(), static_cast<int>(targetProperties->GetWidth()),
                       static_cast<int>(targetProperties->GetHeight()), locked.GetStride())) {
    return nullptr;
  }
  return image;
}
