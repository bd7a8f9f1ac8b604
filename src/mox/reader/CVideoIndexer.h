#pragma once
// The indexer of one video track of an asset: its properties and figures. Any thread.

#include <functional>
#include <mutex>
#include <vector>

#include "mox/props/CVideoProperties.h"
#include "mox/reader/CMediaIndexer.h"
#include "mox/time/CTimeCode.h"
namespace Quillmarsh::Mox {

class CVideoIndexer : public CMediaIndexer {
 public:
  static constexpr uint32_t kType = FourCC("vidx");

  CVideoIndexer(CVideoProperties* properties, std::shared_ptr<MediaIndex> index, int32_t streamIndex) noexcept
      : CMediaIndexer(kType, properties, std::move(index), streamIndex) {}

  // A copy of the track's properties with the current duration and bit rate (+1), or null.
  CVideoProperties* GetProperties() const noexcept;
  // The time code of the track's first sample (from the time-code track or the stream's own time code);
  // kErrUnsupported when the file has none.
  Status GetFirstSampleTimeCode(CTimeCode& out) const noexcept;
  // Set once by the asset reader before the indexer is handed out.
  void SetFirstSampleTimeCode(const CTimeCode& timeCode) noexcept;
  // For a track whose only time code may be the one its first frame carries: reads it (decoding that
  // frame) once, when a time code is first asked for. Set by the asset reader before the indexer is
  // handed out.
  void SetFirstFrameTimeCodeReader(std::function<bool(CTimeCode&)> read) noexcept;
  // A point where the time code restarts its count: from start (track units) on, the frame at start
  // has the code's frame count frame. Codes are in the time-code track's own rate (format).
  struct TimeCodeBreak {
    int64_t start = 0;
    int64_t frame = 0;
  };
  // Set once by the asset reader before the indexer is handed out; breaks in time order, first at 0.
  void SetTimeCodeBreaks(const CTimeCode& format, std::vector<TimeCodeBreak> breaks) noexcept;
  // The time code of the frame at time (track units): the count of the break the time lies in plus
  // the frames since it, or the first sample's code plus the frames since the start when the file
  // gives no breaks. kErrUnsupported without a time code.
  Status GetTimeCodeAt(int64_t time, CTimeCode& out) const noexcept;
  bool IsType(uint32_t type) const noexcept override { return type == kType || CMediaIndexer::IsType(type); }

 protected:
  ~CVideoIndexer() override = default;
  CMediaProperties* CopyProperties() const noexcept override { return GetProperties(); }

 private:
  // The first sample's code, reading the first frame's while that is pending.
  bool FirstTimeCode(CTimeCode& out) const noexcept;

  mutable std::mutex timeCodeMutex_;
  mutable CTimeCode firstTimeCode_;                        // guarded by timeCodeMutex_
  mutable bool hasTimeCode_ = false;                       // guarded by timeCodeMutex_
  mutable std::function<bool(CTimeCode&)> frameTimeCode_;  // guarded by timeCodeMutex_
  CTimeCode breakFormat_;
  std::vector<TimeCodeBreak> breaks_;
};

}  // namespace Quillmarsh::Mox
