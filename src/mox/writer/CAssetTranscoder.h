#pragma once

#include <memory>
#include <string>

#include "mox/reader/CAssetAudioReader.h"
#include "mox/reader/CAssetVideoReader.h"
#include "mox/writer/CAssetAudioWriter.h"
#include "mox/writer/CAssetVideoWriter.h"

namespace Quillmarsh::Mox {

// Moves media from reader and writer pairs into their movie on a library thread: decoded video through
// the ProRes compressor, decoded audio into PCM, compressed readers (CAssetVideoIndexer,
// CAssetAudioIndexer) copied unchanged. Segments trim every track: the movie is the segments one after
// the other, in the order they were added (video cut on the frame grid, audio to the sample; a
// pass-through video segment starts at the key frame at or before its start). Progress reports come from that
// thread: 'idle' while a source waits for indexing, 'run ' while writing (value = position in the
// transcoder's time scale), then 'done' or 'fail' exactly once, last. End cancels a running transcode
// and joins the thread; a cancelled movie is not reported 'done' and leaves no file.
// UI thread for every call; the callback must only post.
class CAssetTranscoder : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("atrc");
  static constexpr uint32_t kRunning = FourCC("run "), kIdle = FourCC("idle"), kDone = FourCC("done"),
                            kFailed = FourCC("fail");
  using ProgressFn = int (*)(void* ctx, uint32_t state, int64_t value);

  CAssetTranscoder() noexcept;
  Status AddVideo(CAssetVideoReader* reader, CAssetVideoWriter* writer);
  Status AddAudio(CAssetAudioReader* reader, CAssetAudioWriter* writer);
  long long GetTimeScale() const;  // 0 until set
  Status SetTimeScale(long long scale);
  // In the transcoder's time scale, before Begin; none exports everything.
  Status AddSegment(int64_t start, int64_t duration);
  void SetProgressCallback(ProgressFn fn, void* ctx);
  Status Begin();
  uint32_t GetState() const;
  // After 'fail': the system's or FFmpeg's reason for the first call that failed, as the log has it
  // ("No space left on device"); "" when the failure has none (a refused setting, say).
  std::string GetFailureReason() const;
  Status End();
  bool IsType(uint32_t type) const noexcept override;

  struct Impl;

 private:
  ~CAssetTranscoder() override;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Quillmarsh::Mox
