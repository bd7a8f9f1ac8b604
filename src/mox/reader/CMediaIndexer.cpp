#include "mox/reader/CMediaIndexer.h"

#include <algorithm>

namespace Quillmarsh::Mox {

CMediaIndexer::CMediaIndexer(uint32_t type, CMediaProperties* properties, std::shared_ptr<MediaIndex> index,
                             int32_t streamIndex) noexcept
    : CObject(type), index_(std::move(index)), streamIndex_(streamIndex) {
  properties_.SafeAcquire(properties);
}

int64_t CMediaIndexer::GetDuration() const noexcept {
  if (index_ && index_->GetCount() > 0) {
    const int64_t start = index_->GetStartTime();
    const int64_t indexed = index_->GetEndTime() - (sparse_ ? std::min<int64_t>(start, 0) : start + leadingSkip_);
    // While indexing runs the container's figure is the better estimate.
    // A finished index that dates nothing past its start (one frame of unknown length, all a parser
    // that found no frame gave) measures nothing; the container's figure is then all there is.
    if (indexed <= 0 && properties_ && properties_->GetDuration() > 0) return properties_->GetDuration();
    if (index_->IsFinished() || !properties_ || indexed > properties_->GetDuration()) return indexed;
  } else if (index_ && index_->IsFinished() && (decoderStatus_ == kOK || !properties_)) {
    return 0;  // a track without samples, whatever its header says: its readers are at the end at once
  }
  // A track nothing decodes whose packets no parser found (32-bit FLAC in FFmpeg 5.1) lasts what its
  // header says.
  return properties_ ? properties_->GetDuration() : 0;
}

int64_t CMediaIndexer::GetEndTime() const noexcept {
  const int64_t duration = GetDuration();
  // A sparse track's duration already counts from its time 0.
  if (!index_ || index_->GetCount() == 0 || sparse_) return duration;
  const int64_t start = index_->GetStartTime() + leadingSkip_;
  return start > 0 && duration <= INT64_MAX - start ? start + duration : duration;
}

int64_t CMediaIndexer::GetReachableEnd() const noexcept {
  const int64_t end = GetEndTime();
  if (!index_ || index_->GetCount() == 0 || sparse_) return end;
  const int64_t beyond = index_->GetReachableEnd() - index_->GetEndTime();
  return beyond > 0 && end <= INT64_MAX - beyond ? end + beyond : end;
}

int64_t CMediaIndexer::GetBitRate() const noexcept {
  if (properties_ && properties_->GetBitRate() > 0) return properties_->GetBitRate();
  if (!index_ || !properties_) return 0;
  const int64_t duration = index_->GetEndTime() - index_->GetStartTime();
  const long long scale = properties_->GetTimeScale();
  if (duration <= 0 || scale <= 0) return 0;
  return static_cast<int64_t>(double(index_->GetTotalBytes()) * 8.0 * double(scale) / double(duration));
}

void CMediaIndexer::Refresh(CMediaProperties* copy) const noexcept {
  if (!copy) return;
  copy->SetDuration(GetDuration());
  copy->SetBitRate(GetBitRate());
}

}  // namespace Quillmarsh::Mox
