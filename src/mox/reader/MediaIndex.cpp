#include "mox/reader/MediaIndex.h"

#include <algorithm>

namespace Quillmarsh::Mox {

void MediaIndex::EndLastEntryBy(int64_t end) noexcept {
  std::lock_guard lock(mutex_);
  if (finished_ || entries_.empty() || end_ <= end) return;
  auto last = std::max_element(entries_.begin(), entries_.end(),
                               [](const MediaIndexEntry& a, const MediaIndexEntry& b) { return a.pts < b.pts; });
  if (last->pts > end) return;
  last->duration = int32_t(end - last->pts);
  end_ = start_;
  for (const MediaIndexEntry& e : entries_) end_ = std::max(end_, e.pts + std::max<int32_t>(e.duration, 0));
}

Status MediaIndex::Append(const MediaIndexEntry& entry) noexcept {
  std::lock_guard lock(mutex_);
  if (finished_) return kErrWrongState;
  if (entries_.size() >= kMaxEntries) {
    finished_ = true;
    return kErrOutOfMemory;
  }
  try {
    entries_.push_back(entry);
  } catch (...) {
    finished_ = true;
    return kErrOutOfMemory;
  }
  const int64_t end = entry.pts + std::max<int32_t>(entry.duration, 0);
  if (entries_.size() == 1) {
    start_ = latestStart_ = entry.pts;
    end_ = end;
  } else {
    start_ = std::min(start_, entry.pts);
    latestStart_ = std::max(latestStart_, entry.pts);
    end_ = std::max(end_, end);
  }
  bytes_ += std::max<int32_t>(entry.size, 0);
  if (entry.key) ++keys_;
  return kOK;
}

void MediaIndex::Finish() noexcept {
  std::lock_guard lock(mutex_);
  finished_ = true;
}

bool MediaIndex::IsFinished() const noexcept {
  std::lock_guard lock(mutex_);
  return finished_;
}

size_t MediaIndex::GetCount() const noexcept {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

bool MediaIndex::GetEntry(size_t i, MediaIndexEntry& out) const noexcept {
  std::lock_guard lock(mutex_);
  if (i >= entries_.size()) return false;
  out = entries_[i];
  return true;
}

size_t MediaIndex::GetKeyFrameCount() const noexcept {
  std::lock_guard lock(mutex_);
  return keys_;
}

int64_t MediaIndex::GetStartTime() const noexcept {
  std::lock_guard lock(mutex_);
  return start_;
}

int64_t MediaIndex::GetEndTime() const noexcept {
  std::lock_guard lock(mutex_);
  return end_;
}

int64_t MediaIndex::GetReachableEnd() const noexcept {
  std::lock_guard lock(mutex_);
  if (entries_.empty()) return end_;
  return std::max(end_, latestStart_ + 1);
}

int64_t MediaIndex::GetTotalBytes() const noexcept {
  std::lock_guard lock(mutex_);
  return bytes_;
}

Status MediaIndex::CheckTime(int64_t time) const noexcept {
  std::lock_guard lock(mutex_);
  if (!entries_.empty() && time < std::max(end_, latestStart_ + 1)) return kOK;
  return finished_ ? kEndOfData : kNotYetAvailable;
}

Status MediaIndex::CheckEntry(size_t i) const noexcept {
  std::lock_guard lock(mutex_);
  if (i < entries_.size()) return kOK;
  return finished_ ? kEndOfData : kNotYetAvailable;
}

}  // namespace Quillmarsh::Mox
