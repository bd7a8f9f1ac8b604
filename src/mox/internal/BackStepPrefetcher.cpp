#include "mox/internal/BackStepPrefetcher.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace Quillmarsh::Mox::Av {

namespace {
// Attempts, each starting further back, when the key frame found lies at or after the stretch's end.
constexpr int kAttempts = 4;
}  // namespace

BackStepPrefetcher::BackStepPrefetcher(std::string path, int streamIndex, const TrackClock& clock)
    : path_(std::move(path)), streamIndex_(streamIndex), clock_(clock), worker_([this] { Work(); }) {}

BackStepPrefetcher::~BackStepPrefetcher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void BackStepPrefetcher::Request(int64_t before, size_t maxBytes, size_t maxFrames) {
  {
    std::lock_guard lock(mutex_);
    job_ = Job{job_.generation + 1, before, maxBytes, std::max<size_t>(maxFrames, 1)};
    done_ = false;
    result_.clear();
  }
  changed_.notify_all();
}

int64_t BackStepPrefetcher::Requested() const {
  std::lock_guard lock(mutex_);
  return job_.before;
}

bool BackStepPrefetcher::Take(int64_t before, std::deque<DecodedFrame>& out) {
  std::unique_lock lock(mutex_);
  if (job_.before < 0 || job_.before != before) return false;
  changed_.wait(lock, [this] { return done_ || stop_; });
  if (!done_) return false;
  out = std::move(result_);
  result_.clear();
  job_.before = -1;
  done_ = false;
  return !out.empty();
}

void BackStepPrefetcher::Cancel() {
  std::lock_guard lock(mutex_);
  job_ = Job{job_.generation + 1, -1, 0, 0};
  done_ = false;
  result_.clear();
}

bool BackStepPrefetcher::Stale(uint64_t generation) {
  std::lock_guard lock(mutex_);
  return stop_ || job_.generation != generation;
}

void BackStepPrefetcher::Work() {
  uint64_t taken = 0;  // the generation last decoded
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || (job_.before >= 0 && job_.generation != taken); });
    if (stop_) return;
    const Job job = job_;
    taken = job.generation;
    lock.unlock();
    std::deque<DecodedFrame> stretch;
    const bool ok = Decode(job, stretch);
    lock.lock();
    if (job_.generation != job.generation) continue;  // replaced meanwhile: the frames go
    if (ok) result_ = std::move(stretch);
    done_ = true;
    changed_.notify_all();
  }
}

bool BackStepPrefetcher::Decode(const Job& job, std::deque<DecodedFrame>& out) {
  if (!opened_) {
    if (decoder_.Open(path_.c_str(), streamIndex_, true) != kOK) return false;
    decoder_.SetStartAtKeyFrames(true);
    opened_ = true;
  }
  const int64_t fd = clock_.frameDuration;
  const int64_t target = job.before - 1;  // held by the last frame before the end
  if (target < 0) return false;
  // Frames that end before the kept ones are decoded only as references (non-reference ones are
  // skipped): the cost is the key frame's run, not a picture for every frame.
  const AVCodecParameters* par = decoder_.Stream()->codecpar;
  const int picture = av_image_get_buffer_size(AVPixelFormat(par->format), par->width, par->height, 1);
  size_t keep = job.maxFrames;
  if (picture > 0) keep = std::clamp<size_t>(job.maxBytes / size_t(picture), 1, keep);
  const int64_t keepFrom = job.before - int64_t(keep) * fd;
  int64_t backoff = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int64_t from = std::max<int64_t>(target - backoff, 0);
    out.clear();
    DecodePosition at;
    if (decoder_.SeekTo(clock_.ToPts(from), from == 0) != kOK) return false;
    decoder_.SetDroppable([this, fd, keepFrom](int64_t pts) { return clock_.ToUnits(pts) + fd <= keepFrom; });
    bool first = true;
    bool tooLate = false;
    bool ok = true;
    size_t bytes = 0;
    for (;;) {
      if (Stale(job.generation)) {
        ok = false;
        break;
      }
      DecodedFrame d;
      const Status st = DecodeNextFrame(decoder_, clock_, at, d);
      if (st == kEndOfData) break;
      if (st != kOK) {
        ok = false;
        break;
      }
      if (d.time >= job.before) {
        tooLate = first;
        break;
      }
      first = false;
      bytes += PictureBytes(d.frame.get());
      out.push_back(std::move(d));
      while (out.size() > 1 && (out.size() > job.maxFrames || bytes > job.maxBytes)) {
        bytes -= std::min(bytes, PictureBytes(out.front().frame.get()));
        out.pop_front();
      }
    }
    const int64_t dropped = decoder_.LastDroppablePts();
    decoder_.SetDroppable(nullptr);
    if (!ok) return false;
    if (tooLate && from > 0) {
      // The key frame found lies at or after the end (open GOP, coarse index): start further back.
      backoff = backoff ? backoff * 2 : std::max<int64_t>(clock_.scale, fd);
      continue;
    }
    // A skipped frame may lie between two kept ones: the stretch starts after the last one skipped.
    if (dropped != AV_NOPTS_VALUE) {
      const int64_t skipped = clock_.ToUnits(dropped);
      while (!out.empty() && out.front().time <= skipped) out.pop_front();
    }
    return !out.empty();
  }
  return false;
}

}  // namespace Quillmarsh::Mox::Av
