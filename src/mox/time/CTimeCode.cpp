/*
 * Keeps a count of video frames and turns it into HH:MM:SS:FF text and back. Every constructor
 * goes through Init, which settles the nominal rate and whether drop-frame counting applies.
 * ToString and FromString work from that rate and the count; the scale and frame duration serve
 * GetTime and the unit conversions. Drop-frame counting skips labels, not frames, so ToString adds
 * the skipped numbers to the count and FromString takes them off again.
 */
#include "mox/time/CTimeCode.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

extern "C" {
#include <libavutil/rational.h>
}

namespace Quillmarsh::Mox {

namespace {

bool DropAllowed(int32_t modulus) { return modulus == 30 || modulus == 60; }

// Frame numbers skipped each minute (except every tenth) by drop-frame counting: 2 at 30, 4 at 60.
int64_t DroppedPerMinute(int32_t modulus) { return modulus / 15; }

}  // namespace

CTimeCode::CTimeCode() noexcept { Init(30, 1, 30, false); }

CTimeCode::CTimeCode(long long scale, long long frameDuration, int32_t framesPerSecond, bool dropFrame) noexcept {
  Init(scale, frameDuration, framesPerSecond, dropFrame);
}

CTimeCode::CTimeCode(double framesPerSecond, bool dropFrame) noexcept {
  if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0 || framesPerSecond > 1e6) {
    Init(30, 1, 30, false);
    return;
  }
  // 29.97 becomes 2997/100 with a nominal rate of 30. A rate such as 0.4 rounds to 0 here, which
  // makes Init derive the nominal rate and settle on 1.
  const AVRational rate = av_d2q(framesPerSecond, 1000000);
  Init(rate.num, rate.den, static_cast<int32_t>(std::floor(framesPerSecond + 0.5)), dropFrame);
}

void CTimeCode::Init(long long scale, long long frameDuration, int32_t framesPerSecond, bool dropFrame) noexcept {
  scale_ = scale;
  frameDuration_ = frameDuration > 0 ? frameDuration : 1;
  if (framesPerSecond <= 0) {
    // The added half makes the cast round to nearest: 30000 / 1001 + 0.5 is 30.47, giving 30.
    // Results out of range become 1, so the modulus stays positive and can be divided by.
    const double fps = scale > 0 ? double(scale) / double(frameDuration_) + 0.5 : 0.0;
    framesPerSecond = fps >= 1.0 && fps < 1e6 ? static_cast<int32_t>(fps) : 1;
  }
  modulus_ = framesPerSecond;
  drop_ = dropFrame && DropAllowed(modulus_);
  frames_ = 0;
}

int64_t CTimeCode::GetTime() const noexcept { return Rescale(frames_, frameDuration_, 1, false); }

const char* CTimeCode::ToString(char* buffer, char separator) const noexcept {
  char* out = buffer ? buffer : text_;
  const bool negative = frames_ < 0;
  // Magnitude in unsigned arithmetic so that INT64_MIN has one too.
  uint64_t n = negative ? 0 - static_cast<uint64_t>(frames_) : static_cast<uint64_t>(frames_);
  const uint64_t fps = static_cast<uint64_t>(modulus_);
  if (drop_) {
    const uint64_t d = static_cast<uint64_t>(DroppedPerMinute(modulus_));
    // At 30 this is 18000 - 18 = 17982 real frames, and 1798 in a minute that skips labels.
    const uint64_t perTenMinutes = fps * 600 - 9 * d;
    const uint64_t perMinute = fps * 60 - d;
    const uint64_t tens = n / perTenMinutes;
    const uint64_t rest = n % perTenMinutes;
    // The first minute of each ten skips nothing, hence the d taken off before dividing; the guard
    // stops that subtraction wrapping below zero. At 30, frame 1800 becomes 1802, shown as
    // 00:01:00;02, and frame 17982 becomes 18000, shown as 00:10:00;00.
    n += 9 * d * tens + (rest < d ? 0 : d * ((rest - d) / perMinute));
  }
  const unsigned ff = static_cast<unsigned>(n % fps);
  const unsigned ss = static_cast<unsigned>(n / fps % 60);
  const unsigned mm = static_cast<unsigned>(n / (fps * 60) % 60);
  const unsigned hh = static_cast<unsigned>(n / (fps * 3600) % 24);
  // A zero separator would end the text before the frames, so a colon replaces it.
  const char last = drop_ && separator ? separator : ':';
  std::snprintf(out, kStringSize, "%s%02u:%02u:%02u%c%02u", negative ? "-" : "", hh, mm, ss, last, ff);
  return out;
}

Status CTimeCode::FromString(const char* text) noexcept {
  if (!text) return kErrInvalidArg;
  unsigned long parts[4] = {};
  char separators[3] = {};
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    // strtoul would accept leading spaces and signs, so a digit is required first.
    if (*p < '0' || *p > '9') return kErrInvalidArg;
    parts[i] = std::strtoul(p, &end, 10);
    // Nine digits fit even a 32-bit unsigned long, so the parsed value cannot have overflowed.
    if (end == p || end - p > 9) return kErrInvalidArg;
    p = end;
    if (i < 3) {
      if (*p != ':' && *p != ';' && *p != '.' && *p != ',') return kErrInvalidArg;
      separators[i] = *p++;
    }
  }
  if (*p != '\0') return kErrInvalidArg;
  const unsigned long hh = parts[0], mm = parts[1], ss = parts[2], ff = parts[3];
  if (hh >= 24 || mm >= 60 || ss >= 60 || ff >= static_cast<unsigned long>(modulus_)) return kErrInvalidArg;
  // Only the last separator decides, so a colon there turns a drop-frame code into a non-drop one.
  const bool drop = separators[2] != ':' && DropAllowed(modulus_);
  const int64_t fps = modulus_;
  int64_t frames = ((int64_t(hh) * 60 + int64_t(mm)) * 60 + int64_t(ss)) * fps + int64_t(ff);
  if (drop) {
    const int64_t d = DroppedPerMinute(modulus_);
    // Frame numbers 0 .. d-1 do not exist at the start of a minute that is not a tenth one.
    if (ss == 0 && ff < static_cast<unsigned long>(d) && mm % 10 != 0) return kErrInvalidArg;
    const int64_t minutes = int64_t(hh) * 60 + int64_t(mm);
    // Every minute but each tenth skipped d labels: 01:00:00;00 at 30 is 108000 - 2 * (60 - 6) =
    // 107892.
    frames -= d * (minutes - minutes / 10);
  }
  // Assigned only after the last check, so a rejected text leaves the old value whole.
  drop_ = drop;
  frames_ = frames;
  return kOK;
}

}  // namespace Quillmarsh::Mox
