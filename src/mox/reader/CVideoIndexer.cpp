#include "mox/reader/CVideoIndexer.h"

namespace Quillmarsh::Mox {

CVideoProperties* CVideoIndexer::GetProperties() const noexcept {
  auto* copy = new CVideoProperties(static_cast<const CVideoProperties*>(properties_.get()));
  Refresh(copy);
  return copy;
}

void CVideoIndexer::SetFirstSampleTimeCode(const CTimeCode& timeCode) noexcept {
  std::lock_guard lock(timeCodeMutex_);
  firstTimeCode_ = timeCode;
  hasTimeCode_ = true;
  frameTimeCode_ = nullptr;
}

void CVideoIndexer::SetFirstFrameTimeCodeReader(std::function<bool(CTimeCode&)> read) noexcept {
  std::lock_guard lock(timeCodeMutex_);
  if (!hasTimeCode_) frameTimeCode_ = std::move(read);
}

bool CVideoIndexer::FirstTimeCode(CTimeCode& out) const noexcept {
  // Held while the frame is read: a second caller waits for the answer instead of reading again.
  std::lock_guard lock(timeCodeMutex_);
  if (!hasTimeCode_ && frameTimeCode_) {
    const std::function<bool(CTimeCode&)> read = std::move(frameTimeCode_);
    frameTimeCode_ = nullptr;
    CTimeCode code;
    try {
      if (read(code)) {
        firstTimeCode_ = code;
        hasTimeCode_ = true;
      }
    } catch (...) {
      // Out of memory while reading: the track has no time code.
    }
  }
  if (!hasTimeCode_) return false;
  out = firstTimeCode_;
  return true;
}

Status CVideoIndexer::GetFirstSampleTimeCode(CTimeCode& out) const noexcept {
  return FirstTimeCode(out) ? kOK : kErrUnsupported;
}

void CVideoIndexer::SetTimeCodeBreaks(const CTimeCode& format, std::vector<TimeCodeBreak> breaks) noexcept {
  breakFormat_ = format;
  breaks_ = std::move(breaks);
}

namespace {
// The number of the frame of a code's rate that holds a time (units of a track scale from the start).
// Track times are whole units rounded from the frames' real times (a millisecond clock puts the second
// frame of 29.97 fps at 33 of its 33.37 ms): the frame holding t is the last whose real start lies
// before t + 1/2 unit.
int64_t FramesIn(int64_t units, long long trackScale, const CTimeCode& code) {
  if (units <= 0 || trackScale <= 0 || code.GetTimeScale() <= 0 || code.GetDuration() <= 0) return 0;
  const __int128 num = (__int128(units) * 2 + 1) * code.GetTimeScale();
  const __int128 den = __int128(trackScale) * code.GetDuration() * 2;
  return int64_t((num + den - 1) / den) - 1;
}
}  // namespace

Status CVideoIndexer::GetTimeCodeAt(int64_t time, CTimeCode& out) const noexcept {
  const long long scale = properties_ ? properties_->GetTimeScale() : 0;
  if (!breaks_.empty()) {
    size_t i = 0;
    while (i + 1 < breaks_.size() && breaks_[i + 1].start <= time) ++i;
    CTimeCode code = breakFormat_;
    code.FromFrames(breaks_[i].frame + FramesIn(time - breaks_[i].start, scale, code));
    out = code;
    return kOK;
  }
  CTimeCode first;
  if (!FirstTimeCode(first)) return kErrUnsupported;
  CTimeCode code = first;
  code.FromFrames(first.GetTotalFrames() + FramesIn(time, scale, code));
  out = code;
  return kOK;
}

}  // namespace Quillmarsh::Mox
