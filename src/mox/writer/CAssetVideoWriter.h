#pragma once

#include <memory>

#include "mox/base/RObject.h"
#include "mox/props/CVideoProperties.h"

namespace Quillmarsh::Mox {

namespace Av {
class MovieMuxer;
}

// A video track of a movie being written. This base passes compressed data through; the compressor
// (derived) encodes decoded frames. The properties describe the track as written. Driven by the
// transcoder on its thread once added to an asset writer.
class CAssetVideoWriter : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("avwr");

  explicit CAssetVideoWriter(CVideoProperties* input) noexcept;
  CVideoProperties* GetProperties() const;  // +1: the track's input properties
  // 0 for pass-through, else the encoder code ('appr').
  virtual uint32_t GetEncoder() const { return 0; }
  bool IsType(uint32_t type) const noexcept override;

  // Set by CAssetWriter::AddVideoWriter: the movie and the stream this track is written to.
  void Attach(std::shared_ptr<Av::MovieMuxer> muxer, int slot) {
    muxer_ = std::move(muxer);
    slot_ = slot;
  }
  const std::shared_ptr<Av::MovieMuxer>& Muxer() const { return muxer_; }
  int Slot() const { return slot_; }

 protected:
  CAssetVideoWriter(uint32_t type, CVideoProperties* input) noexcept;
  ~CAssetVideoWriter() override;

 private:
  RObject<CVideoProperties> props_;
  std::shared_ptr<Av::MovieMuxer> muxer_;
  int slot_ = -1;
};

}  // namespace Quillmarsh::Mox
