#pragma once
// The export compressor settings for the ProRes family: "Format" names the flavour (any code is
// accepted and passed to the media layer unchanged), "FormatString" shows it, and the media layer's
// compressor is built from the video track's edited geometry when an export starts. UI thread only.

#include <string>

#include "core/properties/DPropertyT.h"
#include "media/tracks/MoxCompressor.h"
#include "mox/props/CVideoProperties.h"

class MoxProResCompressor : public MoxCompressor {
 public:
  static inline const std::string kFormatKey = "Format";
  // The media layer's encoder code for ProRes.
  static constexpr uint32_t kEncoder = Quillmarsh::Mox::FourCC("appr");
  static constexpr uint32_t kInitialFormat = Quillmarsh::Mox::FourCC("apch");

  // A ratio written as a fraction of doubles.
  struct Fraction {
    double numerator = 0;
    double denominator = 0;
  };

  MoxProResCompressor() = default;

  void Init() override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;
  Quillmarsh::Mox::CAssetVideoCompressor* CreateVideoCompressor() override;
  std::string FormatDescription() override;

  // The continued fraction of x cut after its sixth term, or earlier once a remainder is below
  // 0.0001: 10/11 gives 10:11, 4/3 gives 4:3, pi gives 104348:33215.
  static Fraction RatioFraction(double x);
  // One frame per field: output gets twice the source's time scale and frame-rate numerator. False,
  // and output unchanged, when a doubled term leaves the media layer's range.
  static bool SetFieldRate(const Quillmarsh::Mox::CVideoProperties& source, Quillmarsh::Mox::CVideoProperties& output);

  Zell::DPropertyT<unsigned int> format{this, kFormatKey};
};
