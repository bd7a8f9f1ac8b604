#include "media/tracks/MoxProResCompressor.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>

#include "core/util/Log.h"
#include "core/values/DSize.h"
#include "core/values/DThickness.h"
#include "media/base/CheckedConversion.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/format/VideoFormat.h"

using namespace Quillmarsh::Mox;
using Zell::DSize;
using Zell::DThickness;

namespace {

constexpr double kRemainderLimit = 0.0001;

std::string FormatName(uint32_t code) {
  const char* name = VideoFormat::GetName(code);
  return name ? std::string(name) : std::string();
}

// Twice a time scale or a rate term; nothing when that leaves the 64-bit range.
std::optional<long long> Doubled(long long value) {
  if (value > std::numeric_limits<long long>::max() / 2 || value < std::numeric_limits<long long>::min() / 2)
    return std::nullopt;
  return value * 2;
}

// A rate term that fits the signed 32-bit range the media layer's rational takes.
bool FitsInt32(long long value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// One step of the expansion: y's whole part, then (depth allowing) the fraction of its remainder.
MoxProResCompressor::Fraction Expand(double y, int depth) {
  const double whole = std::floor(y);
  const double remainder = y - whole;
  if (std::fabs(remainder) < kRemainderLimit || depth == 0) return {whole, 1};
  const MoxProResCompressor::Fraction inner = Expand(1 / remainder, depth - 1);
  return {whole * inner.numerator + inner.denominator, inner.numerator};
}

}  // namespace

const std::string& MoxProResCompressor::ModelTypeName() const {
  static const std::string name = "MoxProResCompressor";
  return name;
}

void MoxProResCompressor::Init() {
  MoxCompressor::Init();
  format = kInitialFormat;
}

void MoxProResCompressor::DidChangeProperty(const Zell::DProperty& property) {
  MoxCompressor::DidChangeProperty(property);
  if (&property == &format) formatString = FormatName(format()) + " - '" + AsStringForKeyPath(kFormatKey) + "'";
}

std::string MoxProResCompressor::FormatDescription() {
  std::string text = FormatName(format());
  auto videoTrack = Zell::DCast<MoxVideoTrack>(track());
  if (!videoTrack) return text;
  // The stream's default formatting, free of the user's locale: 1920 stays "1920".
  std::ostringstream size;
  size.imbue(std::locale::classic());
  const DSize display = videoTrack->displaySize();
  size << ", " << display.width << " x " << display.height;
  return text + size.str();
}

MoxProResCompressor::Fraction MoxProResCompressor::RatioFraction(double x) {
  const double whole = std::floor(x);
  const double remainder = x - whole;
  if (std::fabs(remainder) < kRemainderLimit) return {whole, 1};
  const Fraction inner = Expand(1 / remainder, 4);
  return {whole * inner.numerator + inner.denominator, inner.numerator};
}

bool MoxProResCompressor::SetFieldRate(const CVideoProperties& source, CVideoProperties& output) {
  // A rate whose doubled terms do not fit would be written as another rate.
  const std::optional<long long> scale = Doubled(source.GetTimeScale());
  const Rational<long long> rate = source.GetFrameRate();
  const std::optional<long long> numerator = Doubled(rate.numerator);
  if (!scale || !numerator || !FitsInt32(*numerator) || !FitsInt32(rate.denominator)) return false;
  output.SetTimeScale(*scale);
  output.SetFrameRate(Rational<long>(long(*numerator), long(rate.denominator)));
  return true;
}

CAssetVideoCompressor* MoxProResCompressor::CreateVideoCompressor() {
  auto videoTrack = Zell::DCast<MoxVideoTrack>(track());
  if (!videoTrack) return nullptr;
  // A track without source video properties (its asset gone or closed) has nothing to describe the
  // output from; a compressor over empty properties would encode a 0 x 0 picture at no rate.
  MoxPtr<CVideoProperties> source = videoTrack->OutputVideoProperties();
  if (!source) return nullptr;
  auto output = MoxPtr<CVideoProperties>::Create(source.get());
  if (!output) return nullptr;

  output->SetFormat(format());
  // The output keeps the source's display matrix: it describes the stored picture.
  const DSize picture = videoTrack->StoredSize(videoTrack->exportPictureSize());
  const int32_t width = TruncateToInt32(picture.width);
  const int32_t height = TruncateToInt32(picture.height);
  // Nothing can be encoded into an empty picture.
  if (width <= 0 || height <= 0) return nullptr;
  output->SetWidth(width);
  output->SetHeight(height);

  const int mode = static_cast<int>(videoTrack->AppliedDeinterlacingMode());
  switch (mode) {
    case int(MoxVideoTrack::DeinterlacingModes::None): break;
    case int(MoxVideoTrack::DeinterlacingModes::SingleRate): output->SetFieldOrder(FieldOrder::kProgressive); break;
    case int(MoxVideoTrack::DeinterlacingModes::DoubleRate): {
      // One frame per field: twice the frames in twice the units, so each frame keeps its duration.
      if (!SetFieldRate(*source, *output)) return nullptr;
      output->SetFieldOrder(FieldOrder::kProgressive);
      break;
    }
    default: Zell::Log("attmpt to export using an unsupported deinterlace mode"); break;
  }

  const DThickness clean = videoTrack->StoredInsets(videoTrack->cleanAperture());
  if (clean.left != 0 || clean.top != 0 || clean.right != 0 || clean.bottom != 0) {
    output->SetCleanAperture(TruncatedInsets(clean));
  }

  const DSize ratio = videoTrack->StoredPixelAspectRatio(videoTrack->pixelAspectRatio());
  if (ratio.height > 0) {
    const Fraction fraction = RatioFraction(ratio.width / ratio.height);
    if (fraction.numerator > 0 && fraction.denominator > 0) {
      output->SetPixelAspectRatio(
          Rational<long>(TruncateToInt32(fraction.numerator), TruncateToInt32(fraction.denominator)));
    }
  }

  // The compressor keeps a copy of the output description; both holders here release theirs.
  return new CAssetVideoCompressor(output.get(), kEncoder);
}
