/*
 * Builds one movie around a shared muxer. Create makes the muxer, each added track reserves a slot
 * in it and receives a shared reference, and End asks it to finish. Until Create has succeeded
 * there is no muxer, and the calls that need one answer kErrNotInitialized. CanCopy stands apart:
 * it only asks whether compressed data fits the container.
 */
#include "mox/writer/CAssetWriter.h"

#include "mox/internal/MovieMuxer.h"
#include "mox/reader/CAssetAudioIndexer.h"
#include "mox/reader/CAssetVideoIndexer.h"

namespace Quillmarsh::Mox {

CAssetWriter::CAssetWriter() noexcept : CObject(kType) {}
CAssetWriter::~CAssetWriter() = default;

Status CAssetWriter::CanCopy(uint32_t container, CMediaReader* compressed) {
  if (container != FourCC("mov ")) return kErrUnsupported;
  if (!compressed) return kErrInvalidArg;
  if (compressed->IsType(CAssetVideoIndexer::kType)) {
    auto* video = static_cast<CAssetVideoIndexer*>(compressed);
    RObject<CVideoProperties> properties(video->GetProperties());
    // Without properties, or with a scale of 0 or less, 600 units a second is assumed.
    const long long scale = properties && properties->GetTimeScale() > 0 ? properties->GetTimeScale() : 600;
    // AVRational holds int fields, so a larger scale would not survive the cast below.
    if (scale > INT32_MAX) return kErrUnsupported;
    return Av::MovieMuxer::CheckStream(video->GetCodecParameters(), AVRational{1, int(scale)}, AVRational{0, 1});
  }
  if (compressed->IsType(CAssetAudioIndexer::kType)) {
    const AVCodecParameters* par = static_cast<CAssetAudioIndexer*>(compressed)->GetCodecParameters();
    if (!par || par->sample_rate <= 0) return kErrUnsupported;
    return Av::MovieMuxer::CheckStream(par, AVRational{1, par->sample_rate}, AVRational{0, 1});
  }
  return kErrInvalidArg;
}

Status CAssetWriter::Create(uint32_t container, CString* path) {
  if (muxer_) return kErrWrongState;
  if (!path) return kErrInvalidArg;
  if (container != FourCC("mov ")) return kErrUnsupported;
  try {
    auto muxer = std::make_shared<Av::MovieMuxer>();
    Status st = muxer->Create(path->GetChars());
    if (st != kOK) return st;
    // Stored only after the muxer's Create succeeded, so a failed attempt leaves the object
    // uninitialized and Create may be called again.
    muxer_ = std::move(muxer);
    return kOK;
  } catch (...) {
    return kErrOutOfMemory;
  }
}

CContainerWriter* CAssetWriter::GetContainerWriter() const { return muxer_ ? AddRef(muxer_->Container()) : nullptr; }

Status CAssetWriter::AddVideoWriter(CAssetVideoWriter* writer) {
  if (!muxer_) return kErrNotInitialized;
  if (!writer) return kErrInvalidArg;
  // A writer serves one movie only, since Attach would replace its muxer and slot. Once Begin has
  // been called, the set of tracks is closed.
  if (writer->Muxer() || begun_) return kErrWrongState;
  const int slot = muxer_->AddSlot(true);
  if (slot < 0) return kErrFailed;
  writer->Attach(muxer_, slot);
  return kOK;
}

Status CAssetWriter::AddAudioWriter(CAssetAudioWriter* writer) {
  if (!muxer_) return kErrNotInitialized;
  if (!writer) return kErrInvalidArg;
  if (writer->Muxer() || begun_) return kErrWrongState;
  const int slot = muxer_->AddSlot(false);
  if (slot < 0) return kErrFailed;
  writer->Attach(muxer_, slot);
  return kOK;
}

Status CAssetWriter::Begin() {
  if (!muxer_) return kErrNotInitialized;
  begun_ = true;
  return kOK;
}

Status CAssetWriter::End() {
  if (!muxer_) return kErrNotInitialized;
  return muxer_->Finish();
}

std::string CAssetWriter::GetFailureReason() const { return muxer_ ? muxer_->FailureReason() : std::string(); }

bool CAssetWriter::IsType(uint32_t type) const noexcept { return type == kType || CObject::IsType(type); }

}  // namespace Quillmarsh::Mox
