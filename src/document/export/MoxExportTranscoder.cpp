/*
 * Passes each call of the export session on to the CAssetTranscoder made in the constructor and
 * hands back its answer unchanged. When that transcoder could not be made, the calls that return a
 * status give kErrNotInitialized.
 */
#include "document/export/MoxExportTranscoder.h"

using namespace Quillmarsh::Mox;

namespace Tavrel {

MoxExportTranscoder::MoxExportTranscoder() : transcoder_(MoxPtr<CAssetTranscoder>::Create()) {}

MoxExportTranscoder::~MoxExportTranscoder() = default;

Status MoxExportTranscoder::AddVideo(CAssetVideoReader* reader, CAssetVideoWriter* writer) {
  return transcoder_ ? transcoder_->AddVideo(reader, writer) : kErrNotInitialized;
}

Status MoxExportTranscoder::AddAudio(CAssetAudioReader* reader, CAssetAudioWriter* writer) {
  return transcoder_ ? transcoder_->AddAudio(reader, writer) : kErrNotInitialized;
}

long long MoxExportTranscoder::GetTimeScale() const { return transcoder_ ? transcoder_->GetTimeScale() : 0; }

Status MoxExportTranscoder::SetTimeScale(long long scale) {
  return transcoder_ ? transcoder_->SetTimeScale(scale) : kErrNotInitialized;
}

Status MoxExportTranscoder::AddSegment(int64_t start, int64_t duration) {
  return transcoder_ ? transcoder_->AddSegment(start, duration) : kErrNotInitialized;
}

void MoxExportTranscoder::SetProgressCallback(ProgressFn fn, void* context) {
  if (transcoder_) transcoder_->SetProgressCallback(fn, context);
}

Status MoxExportTranscoder::Begin() { return transcoder_ ? transcoder_->Begin() : kErrNotInitialized; }

// Without a transcoder the state reads as failed, not idle or running, so a session's
// EndTranscoder, which ends a run only in those two states, would find nothing to end.
uint32_t MoxExportTranscoder::GetState() const {
  return transcoder_ ? transcoder_->GetState() : CAssetTranscoder::kFailed;
}

Status MoxExportTranscoder::End() { return transcoder_ ? transcoder_->End() : kErrNotInitialized; }

std::string MoxExportTranscoder::GetFailureReason() const {
  return transcoder_ ? transcoder_->GetFailureReason() : std::string();
}

}  // namespace Tavrel
