#pragma once
// What an export session asks of the media layer's movie writer: its container writer (metadata,
// start time code and writer settings), the track writers, and beginning and ending the movie.
// MoxExportWriter is the media layer's; tests put a fake behind it. UI thread only.

#include <string>

#include "mox/base/Status.h"
#include "mox/writer/CAssetAudioWriter.h"
#include "mox/writer/CAssetVideoWriter.h"
#include "mox/writer/CContainerWriter.h"

namespace Tavrel {

class IExportWriter {
 public:
  virtual ~IExportWriter() = default;

  // With one reference for the caller; null when there is none.
  virtual Quillmarsh::Mox::CContainerWriter* GetContainerWriter() const = 0;
  virtual Quillmarsh::Mox::Status AddVideoWriter(Quillmarsh::Mox::CAssetVideoWriter* writer) = 0;
  virtual Quillmarsh::Mox::Status AddAudioWriter(Quillmarsh::Mox::CAssetAudioWriter* writer) = 0;
  virtual Quillmarsh::Mox::Status Begin() = 0;
  // Negative when the movie could not be completed.
  virtual Quillmarsh::Mox::Status End() = 0;
  // After a failed End: why the movie's first failed write failed, in the system's words; "" when unknown.
  virtual std::string GetFailureReason() const { return {}; }
};

}  // namespace Tavrel
