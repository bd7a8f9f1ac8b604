#pragma once
// What an export session asks of the media layer's transcoder: sources paired with the asset
// writer's track writers, the time scale and trim segments, the progress callback, and starting,
// polling and ending the run. MoxExportTranscoder is the media layer's; tests put a fake behind it.
// UI thread, except that the callback is called on the transcoder's own threads.

#include <cstdint>
#include <string>

#include "mox/base/Status.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/writer/CAssetAudioWriter.h"
#include "mox/writer/CAssetVideoWriter.h"

namespace Tavrel {

class IExportTranscoder {
 public:
  // The state (four-character code) and the value of one report; the result is the callee's status.
  using ProgressFn = int (*)(void* context, uint32_t state, int64_t value);

  virtual ~IExportTranscoder() = default;

  virtual Quillmarsh::Mox::Status AddVideo(Quillmarsh::Mox::CAssetVideoReader* reader,
                                           Quillmarsh::Mox::CAssetVideoWriter* writer) = 0;
  virtual Quillmarsh::Mox::Status AddAudio(Quillmarsh::Mox::CAssetAudioReader* reader,
                                           Quillmarsh::Mox::CAssetAudioWriter* writer) = 0;
  // 0 until set.
  virtual long long GetTimeScale() const = 0;
  virtual Quillmarsh::Mox::Status SetTimeScale(long long scale) = 0;
  // In the transcoder's time scale.
  virtual Quillmarsh::Mox::Status AddSegment(int64_t start, int64_t duration) = 0;
  // A null function removes the callback; once this returns, the old one is no longer running.
  virtual void SetProgressCallback(ProgressFn fn, void* context) = 0;
  virtual Quillmarsh::Mox::Status Begin() = 0;
  virtual uint32_t GetState() const = 0;
  virtual Quillmarsh::Mox::Status End() = 0;
  // After a 'fail' report: why the first failed call failed, in the system's words; "" when unknown.
  virtual std::string GetFailureReason() const { return {}; }
};

}  // namespace Tavrel
