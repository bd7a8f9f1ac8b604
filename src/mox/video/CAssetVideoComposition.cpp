/*
 * Presents a source reader and a processor as one reader that delivers the processed frames. Both
 * must be set before Begin, and OnBegin starts the source first because the processor's input
 * properties come from it. Reading is driven by demand: OnReadSample asks the processor for a
 * frame and feeds it from the source only when none is ready. Callers see times on the output's
 * scale, so positions taken from the source go through ToOutput, and seek times are divided by
 * rateFactor_.
 */
#include "mox/video/CAssetVideoComposition.h"

namespace Quillmarsh::Mox {

CAssetVideoComposition::CAssetVideoComposition() noexcept : CAssetVideoReader(kType) {}

Status CAssetVideoComposition::SetSource(CAssetVideoReader* source) {
  if (!source) return kErrInvalidArg;
  if (IsBegun()) return kErrWrongState;
  source_.SafeAcquire(source);
  return kOK;
}

Status CAssetVideoComposition::SetProcessor(CAssetVideoProcessor* processor) {
  if (!processor) return kErrInvalidArg;
  if (IsBegun()) return kErrWrongState;
  processor_.SafeAcquire(processor);
  return kOK;
}

Status CAssetVideoComposition::OnBegin() {
  if (!source_ || !processor_) return kErrNotInitialized;
  Status st = source_->Begin();
  if (st != kOK) return st;
  RObject<CVideoProperties> in(source_->GetProperties());
  if (!in) return kErrNotInitialized;
  processor_->SetInputProperties(in.get());
  processor_->SetStreaming(true);
  st = processor_->Begin();
  if (st != kOK) return st;
  st = processor_->GetOutputProperties(*&props_);
  if (st != kOK) return st;
  // An output scale exactly twice the input's, such as 60000 for 30000, gives 2; any other ratio
  // counts as 1.
  rateFactor_ = in->GetTimeScale() > 0 && props_->GetTimeScale() == 2 * in->GetTimeScale() ? 2 : 1;
  flushed_ = false;
  next_ = 0;
  return kOK;
}

Status CAssetVideoComposition::OnEnd() {
  // The processor's status is dropped; callers get the source's.
  if (processor_) processor_->End();
  return source_ ? source_->End() : kOK;
}

Status CAssetVideoComposition::OnSeek(int64_t time, bool exact) {
  // With a factor of 2, output time 120 seeks the source to 60.
  Status st = source_->Seek(time / rateFactor_, exact);
  if (st != kOK) return st;
  // A fresh graph: frames from before the seek must not reach the temporal filters.
  processor_->End();
  processor_->SetStreaming(true);
  st = processor_->Begin();
  // Without this reset, a seek back after the end would make the next read report kEndOfData as
  // soon as the processor had nothing ready.
  flushed_ = false;
  // Read back from the source, so it follows where the seek landed rather than the time asked for.
  next_ = ToOutput(source_->GetNextPosition());
  return st;
}

int64_t CAssetVideoComposition::GetNextPosition() const { return next_; }
int64_t CAssetVideoComposition::GetEndTime() const { return source_ ? ToOutput(source_->GetEndTime()) : 0; }
int64_t CAssetVideoComposition::GetIndexedLength() const { return source_ ? ToOutput(source_->GetIndexedLength()) : 0; }

Status CAssetVideoComposition::OnReadSample(CVideoSample*& out) {
  for (;;) {
    Status st = processor_->GetTargetSample(out);
    if (st == kOK) {
      // The sample already carries output times, so no conversion is needed.
      next_ = out->GetTime() + out->GetDuration();
      return kOK;
    }
    if (st != kNotYetAvailable) return st;
    // The source has ended and the processor has been flushed, so an empty processor now means the
    // end.
    if (flushed_) return kEndOfData;
    RObject<CVideoSample> in;
    st = source_->ReadSample(*&in);
    if (st == kEndOfData) {
      // Set before Flush so that it runs once per pass. The loop then goes round again to collect
      // frames the processor still held, one per call.
      flushed_ = true;
      st = processor_->Flush();
      if (st != kOK && st != kEndOfData) return st;
      continue;
    }
    if (st != kOK) return st;
    st = processor_->AddSourceSample(in.get(), nullptr);
    if (st != kOK) return st;
  }
}

CVideoProperties* CAssetVideoComposition::GetProperties() const {
  if (props_ || !source_ || !processor_) return AddRef(props_.get());
  // Before Begin: the processor's output for the source's frames, so that a writer's picture size can
  // be checked before the export starts. Begin describes the frames again once the source has begun.
  RObject<CVideoProperties> in(source_->GetProperties());
  if (!in || processor_->SetInputProperties(in.get()) != kOK) return nullptr;
  CVideoProperties* out = nullptr;
  return processor_->GetOutputProperties(out) == kOK ? out : nullptr;
}

bool CAssetVideoComposition::IsType(uint32_t type) const noexcept {
  return type == kType || CAssetVideoReader::IsType(type);
}

}  // namespace Quillmarsh::Mox
