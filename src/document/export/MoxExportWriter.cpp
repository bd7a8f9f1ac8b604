/*
 * Passes the session's calls on to the CAssetWriter taken over at construction; with an empty
 * pointer the status calls give kErrNotInitialized and there is no container writer.
 */
#include "document/export/MoxExportWriter.h"

#include <utility>

using namespace Quillmarsh::Mox;

namespace Tavrel {

MoxExportWriter::MoxExportWriter(MoxPtr<CAssetWriter> writer) : writer_(std::move(writer)) {}

MoxExportWriter::~MoxExportWriter() = default;

// The caller owns the returned reference; SExportSession wraps it with FromReturned so that it is
// released.
CContainerWriter* MoxExportWriter::GetContainerWriter() const {
  return writer_ ? writer_->GetContainerWriter() : nullptr;
}

Status MoxExportWriter::AddVideoWriter(CAssetVideoWriter* writer) {
  return writer_ ? writer_->AddVideoWriter(writer) : kErrNotInitialized;
}

Status MoxExportWriter::AddAudioWriter(CAssetAudioWriter* writer) {
  return writer_ ? writer_->AddAudioWriter(writer) : kErrNotInitialized;
}

Status MoxExportWriter::Begin() { return writer_ ? writer_->Begin() : kErrNotInitialized; }

Status MoxExportWriter::End() { return writer_ ? writer_->End() : kErrNotInitialized; }

std::string MoxExportWriter::GetFailureReason() const { return writer_ ? writer_->GetFailureReason() : std::string(); }

}  // namespace Tavrel
