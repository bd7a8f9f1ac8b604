#pragma once
// The export session's movie writer over the media layer's CAssetWriter for one QuickTime path.
// UI thread only.

#include <string>

#include "document/export/IExportWriter.h"
#include "media/base/MoxPtr.h"
#include "mox/writer/CAssetWriter.h"

namespace Tavrel {

class MoxExportWriter : public IExportWriter {
 public:
  // Takes over the writer's one reference.
  explicit MoxExportWriter(MoxPtr<Quillmarsh::Mox::CAssetWriter> writer);
  ~MoxExportWriter() override;

  Quillmarsh::Mox::CContainerWriter* GetContainerWriter() const override;
  Quillmarsh::Mox::Status AddVideoWriter(Quillmarsh::Mox::CAssetVideoWriter* writer) override;
  Quillmarsh::Mox::Status AddAudioWriter(Quillmarsh::Mox::CAssetAudioWriter* writer) override;
  Quillmarsh::Mox::Status Begin() override;
  Quillmarsh::Mox::Status End() override;
  std::string GetFailureReason() const override;

 private:
  MoxPtr<Quillmarsh::Mox::CAssetWriter> writer_;
};

}  // namespace Tavrel
