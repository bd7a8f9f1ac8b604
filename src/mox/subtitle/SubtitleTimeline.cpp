/*
 * Turns a growing list of timed events into segments that do not overlap, and answers lookups by
 * time. Storing an event or finishing only records data and marks the segments stale; the next
 * lookup rebuilds them all under the same lock, so a run of additions costs one rebuild. Until the
 * scan is finished, a segment is handed out only if it ends at or before the scanned time.
 */
#include "mox/subtitle/SubtitleTimeline.h"

#include <algorithm>
#include <limits>

namespace Quillmarsh::Mox::Av {

namespace {
constexpr int64_t kOpen = std::numeric_limits<int64_t>::max();
}

bool SubtitleTimeline::AddEvent(int64_t start, int64_t end, uint32_t id) {
  std::lock_guard lock(mutex_);
  if (events_.size() >= kMaxEvents) return false;
  if (end >= 0 && end <= start) return true;  // nothing to show
  events_.push_back({start, end < 0 ? -1 : end, id});
  dirty_ = true;
  return true;
}

void SubtitleTimeline::SetScanned(int64_t time) {
  std::lock_guard lock(mutex_);
  // The mark only moves forward. Segments need no rebuild for it, because Find compares against it
  // and Rebuild does not read it.
  scanned_ = std::max(scanned_, time);
}

void SubtitleTimeline::Finish(int64_t duration, Status status) {
  std::lock_guard lock(mutex_);
  finished_ = true;
  duration_ = std::max<int64_t>(duration, 0);
  scanStatus_ = status;
  dirty_ = true;
}

bool SubtitleTimeline::IsFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

size_t SubtitleTimeline::EventCount() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

void SubtitleTimeline::Rebuild() const {
  std::vector<Event> events = events_;
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
  // An event without end lasts until the next one starts, or to the end of the track.
  int64_t last = finished_ ? duration_ : kOpen;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].end >= 0) continue;
    // Open events that share a start also share an end: starts 5, 5 and 9 give the first two the
    // end 9. With no later start the end is at least one unit past the start, so the event is
    // never empty.
    size_t next = i + 1;
    while (next < events.size() && events[next].start <= events[i].start) ++next;
    events[i].end = next < events.size() ? events[next].start : std::max(last, events[i].start + 1);
  }
  int64_t end = finished_ ? duration_ : kOpen;
  for (const Event& e : events) end = std::max(end, e.end);

  std::vector<int64_t> bounds;
  bounds.reserve(events.size() * 2 + 2);
  // Beginning at 0 or earlier makes the gap before the first event a segment of its own.
  bounds.push_back(events.empty() ? 0 : std::min<int64_t>(0, events.front().start));
  for (const Event& e : events) {
    bounds.push_back(e.start);
    bounds.push_back(e.end);
  }
  bounds.push_back(end);
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

  segments_.clear();
  std::vector<const Event*> active;
  size_t next = 0;
  // Events 0-10 and 5-15 with duration 20 give 0-5 (first), 5-10 (both), 10-15 (second) and 15-20
  // (a gap). Ids come out by start, ties in the order added.
  for (size_t b = 0; b + 1 < bounds.size(); ++b) {
    const int64_t s = bounds[b];
    active.erase(std::remove_if(active.begin(), active.end(), [s](const Event* e) { return e->end <= s; }),
                 active.end());
    while (next < events.size() && events[next].start <= s) {
      if (events[next].end > s) active.push_back(&events[next]);
      ++next;
    }
    Segment segment{s, bounds[b + 1], {}};
    for (const Event* e : active) segment.events.push_back(e->id);
    segments_.push_back(std::move(segment));
  }
  dirty_ = false;
}

Status SubtitleTimeline::Find(int64_t time, Interval& interval) const {
  std::lock_guard lock(mutex_);
  if (dirty_) Rebuild();
  if (finished_ && (segments_.empty() || time >= segments_.back().end)) {
    return scanStatus_ != kOK ? scanStatus_ : kEndOfData;
  }
  if (segments_.empty()) return kNotYetAvailable;
  auto it = std::upper_bound(segments_.begin(), segments_.end(), time,
                             [](int64_t t, const Segment& s) { return t < s.start; });
  if (it == segments_.begin()) return kErrInvalidArg;  // before the track begins
  const Segment& segment = *--it;
  if (!finished_ && (segment.end == kOpen || segment.end > scanned_)) return kNotYetAvailable;
  // In a segment from 0 to 3000000000, time 2500000000 falls in part 1, which starts at 2147483647
  // and lasts 852516353.
  const int64_t part = (time - segment.start) / kMaxDuration;
  interval.start = segment.start + part * kMaxDuration;
  interval.duration = std::min(kMaxDuration, segment.end - interval.start);
  interval.events = segment.events;
  return kOK;
}

}  // namespace Quillmarsh::Mox::Av
