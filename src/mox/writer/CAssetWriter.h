#pragma once

#include <memory>
#include <string>

#include "mox/base/CString.h"
#include "mox/reader/CMediaReader.h"
#include "mox/writer/CAssetAudioWriter.h"
#include "mox/writer/CAssetVideoWriter.h"
#include "mox/writer/CContainerWriter.h"

namespace Quillmarsh::Mox {

namespace Av {
class MovieMuxer;
}

// Writes one movie ('mov ' only). The transcoder fills it; End finishes it: the movie appears under its
// path only when complete, and a cancelled or failed export leaves no file there. An object whose
// Create failed answers kErrNotInitialized everywhere. UI thread (Create, Add, Begin, End).
class CAssetWriter : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("awtr");

  CAssetWriter() noexcept;
  // Whether a movie of the container takes the compressed data of the reader (a CAssetVideoIndexer or
  // a CAssetAudioIndexer) as it is, asked before anything is written: kOK; kErrUnsupported when the
  // movie cannot hold that codec (VP9, Opus); kErrInvalidArg for a reader of decoded data.
  static Status CanCopy(uint32_t container, CMediaReader* compressed);
  Status Create(uint32_t container, CString* path);
  CContainerWriter* GetContainerWriter() const;  // +1
  Status AddVideoWriter(CAssetVideoWriter* writer);
  Status AddAudioWriter(CAssetAudioWriter* writer);
  Status Begin();
  // Negative when the movie could not be completed.
  Status End();
  // After a failure: the system's or FFmpeg's reason for the first write of the movie that failed
  // ("No space left on device"); "" when none did.
  std::string GetFailureReason() const;
  bool IsType(uint32_t type) const noexcept override;

 private:
  ~CAssetWriter() override;
  std::shared_ptr<Av::MovieMuxer> muxer_;
  bool begun_ = false;
};

}  // namespace Quillmarsh::Mox
