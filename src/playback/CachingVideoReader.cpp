#include "playback/CachingVideoReader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <utility>

#include "mox/sample/CPixelDataReference.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

CachingVideoReader::KeyFrameBefore CachingVideoReader::KeyFramesOf(CVideoIndexer* indexer) {
  std::vector<int64_t> keys;
  if (indexer && indexer->GetIndex()) {
    const auto index = indexer->GetIndex();
    MediaIndexEntry entry;
    for (size_t i = 0; index->GetEntry(i, entry); ++i)
      if (entry.key) keys.push_back(entry.pts);
    std::sort(keys.begin(), keys.end());
  }
  return [keys = std::move(keys)](int64_t time) {
    auto it = std::upper_bound(keys.begin(), keys.end(), time);
    return it == keys.begin() ? time : *std::prev(it);
  };
}

CachingVideoReader* CachingVideoReader::Create(CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore,
                                               size_t byteLimit) {
  if (!inner || !inner->IsBegun()) return nullptr;
  return new CachingVideoReader(inner, std::move(keyFrameBefore), byteLimit);
}

CachingVideoReader::CachingVideoReader(CAssetVideoReader* inner, KeyFrameBefore keyFrameBefore, size_t byteLimit)
    : CAssetVideoReader(kType), keyFrameBefore_(std::move(keyFrameBefore)), byteLimit_(byteLimit) {
  inner_.Acquire(inner);
  MoxPtr<CVideoProperties> properties = MoxPtr<CVideoProperties>::FromReturned(inner->GetProperties());
  if (properties) frameDuration_ = properties->GetFrameDuration();
  next_ = inner->GetNextPosition();
}

CachingVideoReader::~CachingVideoReader() = default;

CVideoProperties* CachingVideoReader::GetProperties() const { return inner_->GetProperties(); }
int64_t CachingVideoReader::GetEndTime() const { return inner_->GetEndTime(); }
int64_t CachingVideoReader::GetIndexedLength() const { return inner_->GetIndexedLength(); }

Status CachingVideoReader::SetDirection(int32_t direction) {
  if (direction != 1 && direction != -1) return kErrInvalidArg;
  direction_ = direction;
  if (caching_) return kOK;
  DropBehindPosition();
  return inner_->SetDirection(direction);
}

void CachingVideoReader::SetCaching(bool on) {
  if (on == caching_) return;
  caching_ = on;
  if (on) {
    // Whatever playing left cached lies behind it now; the position stays where reading goes on.
    frames_.clear();
    bytes_ = 0;
    // The inner reader reads forwards whenever the cache serves the steps.
    inner_->SetDirection(1);
    return;
  }
  // A seek the cache served moved only the position, not the inner reader: reads go on from the
  // position, through what is cached on the way first.
  DropBehindPosition();
  inner_->SetDirection(direction_);
}

void CachingVideoReader::Offer(CVideoSample* sample, int64_t around) {
  if (!caching_ || !sample || !sample->HasDataReference() || sample->GetTime() < 0 || sample->GetTime() >= GetEndTime())
    return;
  MoxPtr<CVideoSample> kept;
  kept.Acquire(sample);
  Keep(kept, around);
}

void CachingVideoReader::DropBehindPosition() {
  const auto holding = Find(next_);
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (it == holding || (direction_ > 0 ? it->first > next_ : it->first < next_)) {
      ++it;
      continue;
    }
    bytes_ -= BytesOf(it->second.get());
    it = frames_.erase(it);
  }
}

bool CachingVideoReader::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoReader::IsType(type);
}

Status CachingVideoReader::OnBegin() { return inner_->IsBegun() ? kOK : kErrNotInitialized; }

std::map<int64_t, MoxPtr<CVideoSample>>::iterator CachingVideoReader::Find(int64_t time) {
  auto it = frames_.upper_bound(time);
  if (it == frames_.begin()) return frames_.end();
  --it;
  const int64_t duration = it->second->GetDuration() > 0 ? it->second->GetDuration() : frameDuration_;
  return time < it->first + duration ? it : frames_.end();
}

size_t CachingVideoReader::BytesOf(CVideoSample* sample) {
  MoxPtr<CMediaSampleDataReference> data = MoxPtr<CMediaSampleDataReference>::FromReturned(sample->GetDataReference());
  if (data && data->IsType(CPixelDataReference::kType))
    return static_cast<CPixelDataReference*>(data.get())->GetLayout().length + sizeof(CVideoSample);
  return sizeof(CVideoSample);
}

void CachingVideoReader::Keep(const MoxPtr<CVideoSample>& sample, int64_t around) {
  const size_t bytes = BytesOf(sample.get());
  if (bytes > byteLimit_ || frames_.count(sample->GetTime())) return;
  const int64_t time = sample->GetTime();
  while (bytes_ + bytes > byteLimit_ && !frames_.empty()) {
    // The farthest of the two ends goes, unless the new frame lies farther still.
    auto low = frames_.begin();
    auto high = std::prev(frames_.end());
    auto far = std::llabs(around - low->first) >= std::llabs(high->first - around) ? low : high;
    if (std::llabs(time - around) > std::llabs(far->first - around)) return;
    bytes_ -= BytesOf(far->second.get());
    frames_.erase(far);
  }
  frames_.emplace(time, sample);
  bytes_ += bytes;
}

Status CachingVideoReader::ReadInner(MoxPtr<CVideoSample>& sample) {
  const Status status = inner_->ReadSample(*&sample);
  ++innerReads_;
  if (status == kOK && !sample) return kEndOfData;
  return status;
}

Status CachingVideoReader::Fill(int64_t time) {
  int64_t key = keyFrameBefore_ ? keyFrameBefore_(time) : time;
  if (key > time) key = time;
  // Decoding goes on from where the inner reader stands when that lies between the key frame and the
  // target: nothing before it needs decoding again.
  const int64_t at = inner_->GetNextPosition();
  if (!(at >= key && at <= time)) {
    const Status status = inner_->Seek(key, false);
    if (status != kOK) return status;
  }
  for (;;) {
    MoxPtr<CVideoSample> sample;
    const Status status = ReadInner(sample);
    if (status != kOK) return status;
    Keep(sample, time);
    const int64_t duration = sample->GetDuration() > 0 ? sample->GetDuration() : frameDuration_;
    if (time < sample->GetTime() + duration) return kOK;
  }
}

Status CachingVideoReader::OnSeek(int64_t time, bool exact) {
  if (!caching_) {
    const auto it = Find(time);
    if (it != frames_.end()) {
      next_ = it->first;
      DropBehindPosition();
      return kOK;
    }
    frames_.clear();
    bytes_ = 0;
    const Status status = inner_->Seek(time, exact);
    next_ = inner_->GetNextPosition();
    return status;
  }
  if (time >= GetEndTime()) {
    next_ = GetEndTime();
    return inner_->Seek(time, false);
  }
  auto it = Find(time);
  if (it == frames_.end()) {
    const Status status = Fill(time);
    if (status != kOK) return status;
    it = Find(time);
    if (it == frames_.end()) return kErrFailed;
  }
  next_ = it->first;
  return kOK;
}

void CachingVideoReader::TakeCached(std::map<int64_t, MoxPtr<CVideoSample>>::iterator it, CVideoSample*& out) {
  MoxPtr<CVideoSample> sample = it->second;
  if (direction_ > 0) {
    next_ = sample->GetTime() + (sample->GetDuration() > 0 ? sample->GetDuration() : frameDuration_);
  } else {
    next_ = it == frames_.begin() ? sample->GetTime() - frameDuration_ : std::prev(it)->first;
    // A gap below means frames not cached yet: step one frame back, the next read decodes it.
    if (it != frames_.begin() && sample->GetTime() - next_ > frameDuration_) next_ = sample->GetTime() - frameDuration_;
  }
  out = sample.Detach();
}

Status CachingVideoReader::OnReadSample(CVideoSample*& out) {
  if (!caching_) {
    // What is cached on the way is read once and goes; the inner reader takes over where it ends.
    const auto it = frames_.empty() ? frames_.end() : Find(next_);
    if (it != frames_.end()) {
      bytes_ -= BytesOf(it->second.get());
      TakeCached(it, out);
      frames_.erase(it);
      return kOK;
    }
    if (next_ >= 0 && next_ < GetEndTime() && inner_->GetNextPosition() != next_) {
      const Status status = inner_->Seek(next_, false);
      if (status != kOK) return status;
    }
    const Status status = inner_->ReadSample(out);
    ++innerReads_;
    next_ = inner_->GetNextPosition();
    return status;
  }
  if (next_ < 0 || next_ >= GetEndTime()) return kEndOfData;
  auto it = Find(next_);
  if (it == frames_.end()) {
    // Forwards the inner reader streams on from where it stands; anything else decodes from the key
    // frame before the position.
    if (direction_ > 0 && inner_->GetNextPosition() == next_) {
      MoxPtr<CVideoSample> sample;
      const Status status = ReadInner(sample);
      if (status != kOK) return status;
      Keep(sample, next_);
      next_ = sample->GetTime() + (sample->GetDuration() > 0 ? sample->GetDuration() : frameDuration_);
      out = sample.Detach();
      return kOK;
    }
    const Status status = Fill(next_);
    if (status != kOK) return status;
    it = Find(next_);
    if (it == frames_.end()) return kErrFailed;
  }
  TakeCached(it, out);
  return kOK;
}

}  // namespace Tavrel
