#pragma once
// The export session's transcoder over the media layer's CAssetTranscoder. Ending it on destruction
// is the media layer's: its destructor cancels a run still going and joins its thread.
// UI thread, as the interface says.

#include "document/export/IExportTranscoder.h"
#include "media/base/MoxPtr.h"
#include "mox/writer/CAssetTranscoder.h"

namespace Tavrel {

class MoxExportTranscoder : public IExportTranscoder {
 public:
  MoxExportTranscoder();
  ~MoxExportTranscoder() override;

  // False when the media layer could not make its transcoder.
  bool IsValid() const { return static_cast<bool>(transcoder_); }

  Quillmarsh::Mox::Status AddVideo(Quillmarsh::Mox::CAssetVideoReader* reader,
                                   Quillmarsh::Mox::CAssetVideoWriter* writer) override;
  Quillmarsh::Mox::Status AddAudio(Quillmarsh::Mox::CAssetAudioReader* reader,
                                   Quillmarsh::Mox::CAssetAudioWriter* writer) override;
  long long GetTimeScale() const override;
  Quillmarsh::Mox::Status SetTimeScale(long long scale) override;
  Quillmarsh::Mox::Status AddSegment(int64_t start, int64_t duration) override;
  void SetProgressCallback(ProgressFn fn, void* context) override;
  Quillmarsh::Mox::Status Begin() override;
  uint32_t GetState() const override;
  Quillmarsh::Mox::Status End() override;
  std::string GetFailureReason() const override;

 private:
  MoxPtr<Quillmarsh::Mox::CAssetTranscoder> transcoder_;
};

}  // namespace Tavrel
