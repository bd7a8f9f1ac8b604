#pragma once

#include <memory>

#include "mox/base/RObject.h"
#include "mox/props/CAudioProperties.h"

namespace Quillmarsh::Mox {

namespace Av {
class MovieMuxer;
}

// An audio track of a movie being written: PCM in the properties' code ('twos', 'sowt', 'in24', '42ni',
// 'in32', '23ni', 'fl32', '23lf'), rate and channels, with its language. Driven by the transcoder.
class CAssetAudioWriter : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("aawr");

  explicit CAssetAudioWriter(CAudioProperties* input) noexcept;
  CAudioProperties* GetProperties() const;  // +1
  bool IsType(uint32_t type) const noexcept override;

  void Attach(std::shared_ptr<Av::MovieMuxer> muxer, int slot) {
    muxer_ = std::move(muxer);
    slot_ = slot;
  }
  const std::shared_ptr<Av::MovieMuxer>& Muxer() const { return muxer_; }
  int Slot() const { return slot_; }

 private:
  ~CAssetAudioWriter() override;
  RObject<CAudioProperties> props_;
  std::shared_ptr<Av::MovieMuxer> muxer_;
  int slot_ = -1;
};

}  // namespace Quillmarsh::Mox
