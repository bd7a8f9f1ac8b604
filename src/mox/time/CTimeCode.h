#pragma once
// A SMPTE time code: a frame count at a rate, in a time scale of its own (frame duration units per
// frame), with the nominal frames per second ("modulus") and the drop-frame flag. A value type, copied
// whole; as a CTimeScale it converts its own units to and from ticks. Drop-frame counting applies only
// at nominal rates of 30 and 60; asking for it elsewhere gives a non-drop code.

#include <cstddef>
#include <cstdint>

#include "mox/base/Status.h"
#include "mox/time/CTimeScale.h"

namespace Quillmarsh::Mox {

class CTimeCode : public CTimeScale {
 public:
  static constexpr std::size_t kStringSize = 32;  // enough for "-HH:MM:SS;FF" at any rate

  // 30 frames per second, non-drop, at frame 0.
  CTimeCode() noexcept;
  // scale units per second, frameDuration units per frame, framesPerSecond nominal frames (0 or less:
  // derived from scale / frameDuration).
  CTimeCode(long long scale, long long frameDuration, int32_t framesPerSecond, bool dropFrame = false) noexcept;
  CTimeCode(double framesPerSecond, bool dropFrame) noexcept;

  void FromFrames(int64_t frames) noexcept { frames_ = frames; }
  int64_t GetTotalFrames() const noexcept { return frames_; }
  // frames × frame duration, in this code's own units.
  int64_t GetTime() const noexcept;
  int64_t GetDuration() const noexcept { return frameDuration_; }
  int32_t GetModulus() const noexcept { return modulus_; }
  bool IsDropFrame() const noexcept { return drop_; }

  // "HH:MM:SS:FF"; a drop-frame code puts separator before the frames ("01:00:00;00"). Writes into
  // buffer (at least kStringSize bytes) or, when it is null, into storage of this value, valid until
  // the next call or the value's end. Hours wrap at 24.
  const char* ToString(char* buffer, char separator) const noexcept;

  // Sets the frame count from "HH:MM:SS:FF" (';', '.' or ',' before the frames marks drop-frame, which
  // this code then takes on when its rate allows it). Invalid text gives kErrInvalidArg and changes
  // nothing.
  Status FromString(const char* text) noexcept;

  friend bool operator==(const CTimeCode& a, const CTimeCode& b) noexcept {
    return a.scale_ == b.scale_ && a.frameDuration_ == b.frameDuration_ && a.modulus_ == b.modulus_ &&
           a.drop_ == b.drop_ && a.frames_ == b.frames_;
  }

 private:
  void Init(long long scale, long long frameDuration, int32_t framesPerSecond, bool dropFrame) noexcept;

  int64_t frameDuration_ = 1;
  int32_t modulus_ = 30;
  bool drop_ = false;
  int64_t frames_ = 0;
  mutable char text_[kStringSize] = {};
};

}  // namespace Quillmarsh::Mox
