#include "mox/subtitle/CAssetSubtitleConverter.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "mox/graphics/CGraphicsContext_Memory.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/internal/AssRenderer.h"
#include "mox/props/CodeBookProperty.h"
#include "mox/subtitle/SubtitleDrawing.h"
#include "mox/subtitle/SubtitleScan.h"

namespace Quillmarsh::Mox {

struct CAssetSubtitleConverter::State {
  explicit State(Av::SubtitleSource s) : source(std::move(s)) {}

  const Av::SubtitleSource source;
  Av::ScannedSubtitles scanned;  // its own lock
  std::atomic<bool> stop{false};

  mutable std::mutex mutex;               // settings, position and the thread; never held with renderMutex
  RObject<CGraphicsContext> context;      // guarded by mutex
  int32_t width = kDefaultBitmapWidth;    // guarded by mutex
  int32_t height = kDefaultBitmapHeight;  // guarded by mutex
  int32_t channel = 0;                    // guarded by mutex
  bool xds = false;                       // guarded by mutex
  int64_t position = 0;                   // guarded by mutex
  bool begun = false;                     // guarded by mutex
  std::thread thread;                     // guarded by mutex

  std::mutex renderMutex;
  Av::AssRenderer renderer;  // guarded by renderMutex
};

namespace {

// The int32 or bool behind a key of the stated size, or null for an unknown key.
template <class S>
auto Setting(S& s, const char* key, size_t& size) -> void* {
  using namespace CodeBookProperty;
  size = 4;
  if (!std::strcmp(key, SubtitleBitmapWidth)) return &s.width;
  if (!std::strcmp(key, SubtitleBitmapHeight)) return &s.height;
  if (!std::strcmp(key, SubtitleCaptionChannel)) return &s.channel;
  size = 1;
  if (!std::strcmp(key, SubtitleCaptionXDS)) return &s.xds;
  return nullptr;
}

}  // namespace

CAssetSubtitleConverter::CAssetSubtitleConverter() noexcept : CObject(kType) {}

CAssetSubtitleConverter::~CAssetSubtitleConverter() { End(); }

CAssetSubtitleConverter* CAssetSubtitleConverter::Create(const Av::SubtitleSource& source) noexcept {
  try {
    RObject<CAssetSubtitleConverter> converter(new CAssetSubtitleConverter());
    if (!converter) return nullptr;
    converter->state_ = std::make_unique<State>(source);
    return converter.Detach();
  } catch (...) {
    return nullptr;
  }
}

Status CAssetSubtitleConverter::SetGraphicsContext(CGraphicsContext* context) noexcept {
  if (!state_) return kErrNotInitialized;
  std::lock_guard lock(state_->mutex);
  state_->context.SafeAcquire(context);
  return kOK;
}

Status CAssetSubtitleConverter::SetProperty(const char* key, size_t n, const void* bytes) noexcept {
  if (!state_) return kErrNotInitialized;
  if (!key || !bytes) return kErrInvalidArg;
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  size_t size = 0;
  void* field = Setting(s, key, size);
  if (!field) return kErrUnsupported;
  if (n != size) return kErrInvalidArg;
  if (s.begun) return kErrWrongState;
  if (size == 1) {
    s.xds = *static_cast<const uint8_t*>(bytes) != 0;
    return kOK;
  }
  int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  if (field == &s.channel) {
    if (!Av::IsCaptionChannel(value)) return kErrInvalidArg;
  } else if (value < 1 || value > kMaxBitmapSide) {
    return kErrInvalidArg;
  }
  std::memcpy(field, &value, sizeof value);
  return kOK;
}

Status CAssetSubtitleConverter::GetProperty(const char* key, size_t n, void* bytes) const noexcept {
  if (!state_) return kErrNotInitialized;
  if (!key || !bytes) return kErrInvalidArg;
  std::lock_guard lock(state_->mutex);
  size_t size = 0;
  const void* field = Setting(*state_, key, size);
  if (!field) return kErrFailed;
  if (n < size) return kErrInvalidArg;
  std::memcpy(bytes, field, size);
  return kOK;
}

long long CAssetSubtitleConverter::GetTimeScale() const noexcept { return state_ ? state_->source.timeScale : 0; }

Status CAssetSubtitleConverter::Begin() noexcept {
  if (!state_) return kErrNotInitialized;
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.begun) return kOK;
  try {
    s.thread = std::thread([&s, channel = s.channel] { Av::ScanSubtitles(s.source, channel, s.stop, s.scanned); });
  } catch (...) {
    return kErrOutOfMemory;
  }
  s.begun = true;
  return kOK;
}

Status CAssetSubtitleConverter::End() noexcept {
  if (!state_) return kErrNotInitialized;
  State& s = *state_;
  std::thread thread;
  {
    std::lock_guard lock(s.mutex);
    thread = std::move(s.thread);
  }
  s.stop = true;
  if (thread.joinable()) thread.join();
  return kOK;
}

Status CAssetSubtitleConverter::WaitForScan(int64_t timeoutMs) const noexcept {
  if (!state_) return kErrNotInitialized;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->begun) return kErrNotInitialized;
  }
  return state_->scanned.WaitFinished(timeoutMs);
}

size_t CAssetSubtitleConverter::GetScannedBytes() const noexcept { return state_ ? state_->scanned.KeptBytes() : 0; }

Status CAssetSubtitleConverter::SeekToTime(int64_t time) noexcept {
  if (!state_) return kErrNotInitialized;
  if (time < 0) return kErrInvalidArg;
  std::lock_guard lock(state_->mutex);
  state_->position = time;
  return kOK;
}

Status CAssetSubtitleConverter::ReadSample(CSubtitleSample*& out) noexcept {
  out = nullptr;
  if (!state_) return kErrNotInitialized;
  State& s = *state_;
  int64_t position = 0;
  {
    std::lock_guard lock(s.mutex);
    if (!s.begun) return kErrNotInitialized;
    position = s.position;
  }
  try {
    Av::SubtitleTimeline::Interval interval;
    Status st = s.scanned.Find(position, interval);
    if (st == kEndOfData) {
      // Past the track: gaps, each as long as a sample may be.
      const int64_t end = s.scanned.FinishedEnd();
      interval.start = end + (position - end) / Av::SubtitleTimeline::kMaxDuration * Av::SubtitleTimeline::kMaxDuration;
      interval.duration = Av::SubtitleTimeline::kMaxDuration;
      interval.events.clear();
      st = kOK;
    }
    if (st != kOK) return st;
    RObject<CSubtitleSample> sample(new CSubtitleSample());
    if (!sample) return kErrOutOfMemory;
    sample->SetTime(interval.start);
    sample->SetCompositionTime(interval.start);
    sample->SetDuration(int32_t(interval.duration));
    if (!interval.events.empty()) {
      // Drawn as the events look at the middle of the interval: one drawing stands for all of it.
      const int64_t middle = interval.start + interval.duration / 2;
      const long long scale = std::max<long long>(1, s.source.timeScale);
      std::vector<CSubtitleGraphicsDataReference::TextEvent> events;
      std::vector<CSubtitleGraphicsDataReference::BitmapRect> bitmaps;
      for (Av::ScannedSubtitles::Event& e : s.scanned.Events(interval.events)) {
        if (!e.line.empty()) events.push_back({std::move(e.line), (middle - e.start) * 1000 / scale});
        for (auto& rect : e.bitmaps) bitmaps.push_back(std::move(rect));
      }
      int32_t pictureWidth = 0, pictureHeight = 0;
      s.scanned.GetPictureSize(pictureWidth, pictureHeight);
      RObject<CSubtitleGraphicsDataReference> data(CSubtitleGraphicsDataReference::Create(
          s.scanned.Header().c_str(), std::move(events), pictureWidth, pictureHeight, std::move(bitmaps)));
      if (!data) return kErrOutOfMemory;
      sample->SetDataReference(data.get());
    }
    out = sample.Detach();
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

Status CAssetSubtitleConverter::Render(const CSubtitleGraphicsDataReference* subtitle,
                                       CMediaSampleDataReference*& out) noexcept {
  out = nullptr;
  if (!state_) return kErrNotInitialized;
  if (!subtitle) return kErrInvalidArg;
  State& s = *state_;
  RObject<CGraphicsContext> context;
  RObject<CVideoProperties> props(new CVideoProperties());
  if (!props) return kErrOutOfMemory;
  {
    std::lock_guard lock(s.mutex);
    context = s.context;
    props->SetWidth(s.width);
    props->SetHeight(s.height);
  }
  if (!context) context.Adopt(new CGraphicsContext_Memory());
  if (!context) return kErrOutOfMemory;
  CGraphicsSurface* made = nullptr;
  if (Status st = context->CreateSurface(props.get(), made); st != kOK) return st;
  RObject<CGraphicsSurface> surface(made);
  if (!surface) return kErrFailed;
  RObject<CGraphicsSurfacePool> pool(context->GetSurfacePool());
  if (Status st = surface->Lock(); st != kOK) return st;
  Status st = kOK;
  if (surface->format != FourCC("BGRA") || !surface->data || surface->width != props->GetWidth() ||
      surface->height != props->GetHeight() || surface->stride < surface->width * 4 ||
      surface->length < size_t(surface->stride) * size_t(surface->height)) {
    st = kErrUnsupported;  // the context handed out a picture we cannot draw in
  } else {
    std::memset(surface->data, 0, size_t(surface->stride) * size_t(surface->height));
    std::lock_guard lock(s.renderMutex);
    st = Av::DrawSubtitle(s.renderer, *subtitle, surface->data, surface->width, surface->height, surface->stride);
  }
  surface->Unlock();
  if (st != kOK) return st;
  out = new CGraphicsSurfaceDataReference(surface.get(), pool.get());
  return out ? kOK : kErrOutOfMemory;
}

}  // namespace Quillmarsh::Mox
