// What one render of a script may cost: a play resolution far below the picture's scales every size
// with it, and that must not turn a few bytes of script into gigabytes and seconds per picture.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mox/internal/AssRenderer.h"

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;

namespace {

constexpr int kWidth = 640, kHeight = 360;

std::string Script(int playResY) {
  return "[Script Info]\nScriptType: v4.00+\nPlayResY: " + std::to_string(playResY) +
         "\nScaledBorderAndShadow: yes\n\n"
         "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
         "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
         "Alignment, MarginL, MarginR, MarginV, Encoding\n"
         "Style: Default,sans-serif,20,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
         "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

// The largest resident size the process has had, in MiB.
long PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

struct CostCase {
  const char* name;
  int playResY;
  const char* text;
  bool inks;  // shows its text
};

class AssRendererCost : public testing::TestWithParam<CostCase> {};

// The heavy scripts render (their text or nothing) without the process growing by gigabytes; their
// PlayResY 360 copies show their text as before. A drawing far larger than the picture costs as little. Run alone under
// /usr/bin/time to see what each costs.
TEST_P(AssRendererCost, OneRenderStaysBounded) {
  std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4, 0);
  AssRenderer renderer;
  const long before = PeakMiB();
  EXPECT_EQ(renderer.Blend(Script(GetParam().playResY), std::string("0,0,Default,,0,0,0,,") + GetParam().text, 500,
                           bgra.data(), kWidth, kHeight, kWidth * 4),
            kOK);
  EXPECT_LT(PeakMiB() - before, 1024) << "MiB more at the peak";
  if (GetParam().inks) {
    bool ink = false;
    for (size_t i = 3; i < bgra.size() && !ink; i += 4) ink = bgra[i] != 0;
    EXPECT_TRUE(ink);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, AssRendererCost,
                         testing::Values(CostCase{"Blur1", 1, "{\\fs40\\blur3}Hello World", false},
                                         CostCase{"BorderBlur1", 1, "{\\fs100\\blur20\\bord20}Hello World", false},
                                         CostCase{"Blur360", 360, "{\\fs40\\blur3}Hello World", true},
                                         CostCase{"BorderBlur360", 360, "{\\fs100\\blur20\\bord20}Hello World", true},
                                         CostCase{"Drawing", 360,
                                                  "{\\p1\\blur5}m 0 0 l 100000 0 100000 100000 0 100000", false}),
                         [](const testing::TestParamInfo<CostCase>& info) { return std::string(info.param.name); });

}  // namespace
