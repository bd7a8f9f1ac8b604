// What libass is given to draw a subtitle script: each override tag in one plain spelling held to its
// cap, however the script spells it; the play and layout resolutions and the styles held near the
// picture; a budget of ink for one render. Heavy scripts render within a few hundred MB, ordinary
// ones draw exactly as libass draws them unchanged.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mox/base/RObject.h"
#include "mox/internal/AssRenderer.h"
#include "mox/internal/AssScriptBounds.h"
#include "mox/internal/AvHandles.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

extern "C" {
#include <ass/ass.h>
}

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;

// Named apart from the other tests built with it in one unit.
namespace AssScriptBoundsTests {
namespace {

// The expected numbers below follow from this size, such as the blur cap of 36 (a tenth of 360)
// and the smallest play width of 40 (a sixteenth of 640). A change here means working them out
// again.
constexpr int kWidth = 640, kHeight = 360;

// The sizes 20 and 30 matter to the tests: relative font sizes start from the 20 of Default, and
// the 30 of Sign is the one that a very small play resolution has to cut.
constexpr const char kStyles[] =
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
    "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,sans-serif,20,&Hffffff,&H0000ff,&H0,&H80000000,0,0,0,0,100,100,0,0,1,1,1,2,10,10,10,0\n"
    "Style: Sign,sans-serif,30,&H00ffff,&Hffffff,&H202020,&H0,1,0,0,0,90,110,1,0,1,2,0,8,20,20,20,0\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// A header whose [Script Info] holds the given lines.
std::string Header(const std::string& info = "PlayResX: 384\nPlayResY: 288\nScaledBorderAndShadow: yes\n") {
  // A caller's lines replace the default ones altogether, so a header that names only a layout
  // resolution has neither a play resolution nor scaled borders.
  return "[Script Info]\nScriptType: v4.00+\n" + info + "\n" + kStyles;
}

// A libass track with the header parsed into it. The library is declared before the track because
// the track is made from it, and members are destroyed in reverse order, so the track goes first.
struct LoadedTrack {
  AssLibraryPtr library{ass_library_init()};
  AssTrackPtr track;
  explicit LoadedTrack(const std::string& header) : track(ass_new_track(library.get())) {
    // Set before the header is parsed, so that libass's messages about odd headers stay out of the
    // test output.
    ass_set_message_cb(
        library.get(), [](int, const char*, va_list, void*) {}, nullptr);
    ass_process_codec_private(track.get(), const_cast<char*>(header.data()), int(header.size()));
  }
};

// The style of that name as an event finds it: the last one (libass's own comes first).
const ASS_Style* Style(const ASS_Track& track, const char* name) {
  for (int i = track.n_styles - 1; i >= 0; --i)
    if (std::strcmp(track.styles[i].Name, name) == 0) return &track.styles[i];
  // Callers use the result without a check, so the name must be one that kStyles defines.
  return nullptr;
}

// The event's text as it goes to libass, in a track of the header drawn at 640 x 360.
std::string Bounded(const std::string& text, const std::string& header = Header()) {
  LoadedTrack loaded(header);
  // The header comes first: this call changes the track's resolutions and styles in place, and
  // BoundAssText then reads that track along with the limits returned here.
  const AssLimits limits = BoundAssTrackHeader(*loaded.track, kWidth, kHeight);
  // A new budget for each call, so that what one text spends never shortens the next.
  AssBudget budget = AssBudgetFor(kWidth, kHeight);
  return BoundAssText(text, *loaded.track, *Style(*loaded.track, "Default"), limits, budget);
}

// One override text and what must become of it. The name ends up in the test's name, so it has to
// be unique and made of letters and digits.
struct Spelling {
  const char* name;
  std::string text;
  std::string bounded;
};

class AssScriptSpellings : public testing::TestWithParam<Spelling> {};

// The caps at 640 x 360 of a 384 x 288 script: text 288 high, borders and shadows 28.8, blur 36
// pixels, scaling 400 %, points two play areas beyond the edges.
TEST_P(AssScriptSpellings, EachTagIsWrittenInOneSpellingWithinItsCap) {
  EXPECT_EQ(Bounded(GetParam().text), GetParam().bounded);
}

// Relative sizes multiply by one plus a tenth of the number: from 20, \fs+50 makes 20 * 6 = 120,
// and the next one 720, cut to 288. Positions and rectangles reach from -768 to 1152 across (384 +
// 2 * 384) and from -576 to 864 down. Drawing points stop at 768, which at \p4 is written 6144, as
// that scale divides by 8. Angles are not cut but reduced by full turns: 1e9 leaves 280. A number
// too large for a double, 1e400, ends at the cap too.
INSTANTIATE_TEST_SUITE_P(
    Tags, AssScriptSpellings,
    testing::Values(
        Spelling{"FontSizeAfterTab", "{\\fs\t30000}Hi", "{\\fs288}Hi"},
        Spelling{"FontSizeAfterVerticalTab", "{\\fs\v30000}Hi", "{\\fs288}Hi"},
        Spelling{"FontSizeAfterFormFeed", "{\\fs\f30000}Hi", "{\\fs288}Hi"},
        Spelling{"FontSizeInParentheses", "{\\fs(9000)}Hi", "{\\fs288}Hi"},
        Spelling{"BlanksBeforeTheName", "{\\ \tfs 9000}Hi", "{\\fs288}Hi"},
        Spelling{"ScaleInParentheses", "{\\fs300\\fscx(5000)\\fscy(5000)}Hi", "{\\fs288\\fscx400\\fscy400}Hi"},
        Spelling{"RelativeSizesAsTheSizesTheyMake", "{\\fs+50\\fs+50}Hi", "{\\fs120\\fs288}Hi"},
        Spelling{"BorderAndShadow", "{\\bord(5000)\\xshad\t-5000\\ybord1e400}Hi",
                 "{\\bord28.8\\xshad-28.8\\ybord28.8}Hi"},
        Spelling{"BlurAndEdgeBlur", "{\\blur(100)\\be127}Hi", "{\\blur36\\be32}Hi"},
        Spelling{"ShearAndSpacing", "{\\fax100\\fay-100\\fsp100000}Hi", "{\\fax4\\fay-4\\fsp288}Hi"},
        Spelling{"TransformTargets", "{\\t(0,1,\\fs30000\\blur900)}Hi", "{\\t(0,1,\\fs288\\blur36)}Hi"},
        Spelling{"TransformAccelerationNotBelowZero", "{\\t(0,1,-5,\\fscx5000)}Hi", "{\\t(0,1,0,\\fscx400)}Hi"},
        Spelling{"TransformRectangle", "{\\t(\\fs30\\clip(0,0,99999,9))}Hi", "{\\t(\\fs30\\clip(0,0,1152,9))}Hi"},
        Spelling{"Drawing", "{\\p1}m 0 0 l 30000 0 30000 30000 0 30000", "{\\p1}m 0 0 l 768 0 768 768 0 768"},
        Spelling{"DrawingAtAFinerScale", "{\\p4}m 0 0 l 240000 0 240000 240000", "{\\p4}m 0 0 l 6144 0 6144 6144"},
        Spelling{"DrawingScale", "{\\p900}m 0 0 l 1 1", "{\\p24}m 0 0 l 1 1"},
        Spelling{"VectorClip", "{\\clip(m 0 0 l 30000 0 30000 30000)}Hi", "{\\clip(m 0 0 l 768 0 768 768)}Hi"},
        Spelling{"RectangleClip", "{\\iclip(-100000,0,100000,288)}Hi", "{\\iclip(-768,0,1152,288)}Hi"},
        Spelling{"Position", "{\\pos(1e9,-1e9)\\org(5,1e300)}Hi", "{\\pos(1152,-576)\\org(5,864)}Hi"},
        Spelling{"Angle", "{\\frz1e9}Hi", "{\\frz280}Hi"},
        Spelling{"UnknownTagsAndLoneBraces", "{\\xyz5\\fs20}Hi}{there", "{\\fs20}Hi}{there"},
        Spelling{"EscapedBracesStayText", "a\\{\\\\b1\\}\\Nc", "a\\{\\\\b1\\}\\Nc"},
        Spelling{"OrdinaryTextUnchanged", "{\\fs20\\c&H00FFFF&}Hello{\\i1}world{\\i0}\\Nsecond {\\k20}line",
                 "{\\fs20\\c&H00FFFF&}Hello{\\i1}world{\\i0}\\Nsecond {\\k20}line"}),
    [](const testing::TestParamInfo<Spelling>& info) { return std::string(info.param.name); });

TEST(AssScriptBounds, ResolutionsAndStylesAreHeldNearThePicture) {
  {
    // No PlayResX is given and the other values are 1. The results are a sixteenth of the picture:
    // 640 / 16 = 40, and 360 / 16 = 22.5, rounded up to 23.
    LoadedTrack loaded(Header("PlayResY: 1\nLayoutResX: 1\nLayoutResY: 1\n"));
    BoundAssTrackHeader(*loaded.track, kWidth, kHeight);
    EXPECT_EQ(loaded.track->PlayResX, 40);
    EXPECT_EQ(loaded.track->PlayResY, 23);
    EXPECT_EQ(loaded.track->LayoutResX, 40);
    EXPECT_EQ(loaded.track->LayoutResY, 23);
    EXPECT_EQ(Style(*loaded.track, "Default")->FontSize, 20);
    // The style's 30 is cut to the height of the play area, while the 20 of Default fits and
    // stays.
    EXPECT_EQ(Style(*loaded.track, "Sign")->FontSize, 23);
  }
  {
    LoadedTrack loaded(Header("PlayResX: 1920\nPlayResY: 1080\nLayoutResX: 1000000\nLayoutResY: 1000000\n"));
    BoundAssTrackHeader(*loaded.track, kWidth, kHeight);
    EXPECT_EQ(loaded.track->PlayResX, 1920);
    EXPECT_EQ(loaded.track->PlayResY, 1080);
    // At most four times the picture, and of a shape within four times the picture's.
    EXPECT_EQ(loaded.track->LayoutResX, 2560);
    // 4 * 640 = 2560 and 4 * 360 = 1440, while the play resolution is within its range and stays
    // as written.
    EXPECT_EQ(loaded.track->LayoutResY, 1440);
  }
  {
    // Each value alone is within its range, but 2560 by 23 is far wider in shape than the picture.
    LoadedTrack loaded(Header("PlayResX: 384\nPlayResY: 288\nLayoutResX: 2560\nLayoutResY: 23\n"));
    BoundAssTrackHeader(*loaded.track, kWidth, kHeight);
    EXPECT_EQ(loaded.track->LayoutResX, 2560);
    // The picture's shape is 16:9, and four times that is 64:9. A width of 2560 therefore needs a
    // height of at least 2560 * 9 / 64 = 360.
    EXPECT_EQ(loaded.track->LayoutResY, 360);
  }
}

TEST(AssScriptBounds, ARenderDrawsAtMostItsBudgetOfGlyphsAndFamilies) {
  // Glyphs too small to spend the ink first.
  EXPECT_EQ(Bounded("{\\fs1}" + std::string(30000, 'a')), "{\\fs1}" + std::string(20000, 'a'));

  std::string families, kept;
  // The loop must run past kMaxAssFonts, or no family would be refused and the test would show
  // nothing.
  for (int i = 0; i < 20; ++i) {
    const std::string tag = "\\fnFamily" + std::to_string(i);
    families += "{" + tag + "}x";
    // Past the limit the font tag goes, and its emptied braces with it, but the text it stood
    // before is kept.
    kept += i < int(kMaxAssFonts) ? "{" + tag + "}x" : "x";
  }
  EXPECT_EQ(Bounded(families), kept);

  // Glyphs as tall as the play area with the largest border, shadow and blur: a few dozen pictures'
  // worth each, so that a long line of them ends early.
  const std::string big = "{\\fs288\\fscx400\\bord28.8\\shad28.8\\blur36}";
  const std::string line = Bounded(big + std::string(2000, 'W'));
  // Looks for the tags at position 0 only: all of them are at or below their caps and must come
  // through unchanged. Asserted, because the lengths below count what follows them.
  ASSERT_EQ(line.rfind(big, 0), 0u);
  // At least one glyph is kept, so the budget may not refuse the first one outright; the next
  // check wants fewer than 100 of the 2000.
  EXPECT_GT(line.size(), big.size());
  EXPECT_LT(line.size(), big.size() + 100);
}

// Renders the events at once as AssRenderer does, without bounding what they say.
std::vector<uint8_t> DrawUnbounded(const std::string& header, const std::vector<std::string>& lines, int64_t atMs) {
  LoadedTrack loaded(header);
  // Starts from an empty event list, so that the picture holds the given lines and nothing else.
  ass_flush_events(loaded.track.get());
  // A day in milliseconds. The events start at 0 and last this long, so they are on screen at any
  // time the tests ask for, and atMs is also the time into each event.
  constexpr long long kLong = 24LL * 3600 * 1000;
  for (const std::string& line : lines)
    ass_process_chunk(loaded.track.get(), const_cast<char*>(line.data()), int(line.size()), 0, kLong);
  AssRendererPtr renderer(ass_renderer_init(loaded.library.get()));
  // Fonts, frame size and storage size have to agree with what AssRenderer sets, since the
  // pictures are compared byte for byte; another fallback font alone would change the glyphs.
  ass_set_fonts(renderer.get(), nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
  ass_set_frame_size(renderer.get(), kWidth, kHeight);
  ass_set_storage_size(renderer.get(), kWidth, kHeight);
  std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4, 0);
  int changed = 0;
  // The images belong to the renderer, so they are blended into the picture while it still exists.
  BlendAssImages(ass_render_frame(renderer.get(), loaded.track.get(), atMs, &changed), bgra.data(), kWidth, kHeight,
                 kWidth * 4);
  return bgra;
}

// Takes the same arguments as DrawUnbounded but goes through AssRenderer::Draw, so that the two
// pictures differ by nothing but the bounding.
std::vector<uint8_t> DrawBounded(const std::string& header, const std::vector<std::string>& lines, int64_t atMs) {
  std::vector<CSubtitleGraphicsDataReference::TextEvent> events;
  // Here the time travels with each event, where DrawUnbounded passes one time for the whole
  // frame.
  for (const std::string& line : lines) events.push_back({line, atMs});
  RObject<CSubtitleGraphicsDataReference> data(
      CSubtitleGraphicsDataReference::CreateText(header.c_str(), std::move(events)));
  std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4, 0);
  AssRenderer renderer;
  // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
  // After a failure the picture is still returned and compared.
  EXPECT_EQ(renderer.Draw(*data, bgra.data(), kWidth, kHeight, kWidth * 4), kOK);
  return bgra;
}

struct Ordinary {
  const char* name;
  std::string header;
  std::vector<std::string> texts;  // on the Default style unless they name another
};

class OrdinaryAssScripts : public testing::TestWithParam<Ordinary> {};

// Typesetting, karaoke, transforms, clips, drawings, styles and escapes as scripts use them: the
// picture is libass's own, byte for byte, at three times into the events.
TEST_P(OrdinaryAssScripts, DrawAsLibassDrawsThemUnbounded) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < GetParam().texts.size(); ++i) {
    const std::string& text = GetParam().texts[i];
    // "Sign:" at the start of a text is this test's own mark for the Sign style. Its five
    // characters are cut off again below, so "Sign:A sign" as the first text becomes
    // "0,0,Sign,,0,0,0,,A sign".
    const bool sign = text.rfind("Sign:", 0) == 0;
    // The line opens with its index as the ReadOrder. libass skips a chunk whose ReadOrder it has
    // already seen, so equal numbers would lose lines.
    lines.push_back(std::to_string(i) + ",0," + (sign ? "Sign" : "Default") + ",,0,0,0,," + text.substr(sign ? 5 : 0));
  }
  bool inked = false;
  // The times fall into different stages of the animated scripts: the start, the middle of the
  // \t(200,600) transform and the fade-out that runs from 500 to 900.
  for (const int64_t at : {0, 333, 750}) {
    const std::vector<uint8_t> want = DrawUnbounded(GetParam().header, lines, at);
    // Gathered over all three times, because one picture may rightly be blank: at 0 both events of
    // MovesAndFades are still fully transparent.
    inked = inked || std::any_of(want.begin(), want.end(), [](uint8_t b) { return b != 0; });
    EXPECT_TRUE(DrawBounded(GetParam().header, lines, at) == want) << "at " << at;
  }
  // Two blank pictures are equal as well, so without this a script that draws nothing would pass.
  EXPECT_TRUE(inked);
}

// The values in a new case have to stay below the caps, or the bounded picture will differ from
// libass's own. Bounding may still respell tags, as long as the result draws the same: in
// SizesRelative, \fs+3 turns 20 into 26 and \fs-3 turns that into 18.2.
INSTANTIATE_TEST_SUITE_P(
    Scripts, OrdinaryAssScripts,
    testing::Values(
        Ordinary{"Line", Header(), {"Hello World, an ordinary subtitle line"}},
        Ordinary{"ItalicsAndBreaks", Header(), {"{\\i1}First line{\\i0}\\Nsecond\\hline\\nthird"}},
        Ordinary{"Typeset",
                 Header(),
                 {"{\\pos(192,60)\\fs40\\bord2\\shad1\\blur1\\fscx120\\frz5\\c&H00FFFF&\\3c&H402000&}Title",
                  "{\\an7\\pos(10,10)\\p1\\bord1}m 0 0 l 60 0 60 20 0 20{\\p0}",
                  "{\\an9\\pos(374,10)\\p2\\1c&HFF8000&}m 0 0 b 40 0 40 40 0 40 s 10 10 20 20 30 30 c{\\p0}"}},
        Ordinary{"Karaoke", Header(), {"{\\k20}Ka{\\k30}ra{\\kf40}o{\\ko25}ke {\\K10}{\\kt5}line"}},
        Ordinary{"Transforms",
                 Header(),
                 {"{\\t(0,1000,0.5,\\fs40\\bord3\\1c&H0000FF&\\fscx150)}grow",
                  "{\\an8\\t(\\frz30\\alpha&H80&)\\t(200,600,\\clip(0,0,200,100))}turn"}},
        Ordinary{"MovesAndFades",
                 Header(),
                 {"{\\move(10,10,300,200,0,1000)\\fad(200,200)}moving",
                  "{\\an1\\fade(255,0,128,0,300,500,900)\\pos(20,280)}fading"}},
        Ordinary{
            "Clips",
            Header(),
            {"{\\clip(50,50,300,250)\\fs60}Clipped text", "{\\an8\\iclip(0,0,100,100)\\fs50}Inverse",
             "{\\an5\\clip(m 0 0 l 200 0 200 100 0 100)\\fs70}Vector", "{\\an4\\iclip(2,m 0 0 l 400 0 400 400)}In"}},
        Ordinary{"Rotations",
                 Header(),
                 {"{\\org(192,144)\\frx30\\fry20\\frz10\\fs36}Rotated",
                  "{\\an7\\fax0.3\\fay0.1\\fr-15}Sheared{\\fsc\\fscy80\\fsp3}spaced"}},
        Ordinary{"Styles",
                 Header(),
                 {"Sign:A sign {\\rDefault}then dialogue{\\r}and the sign again",
                  "{\\fnDejaVu Serif\\b700\\u1\\s1}Serif{\\fn\\b0\\u0\\s0\\i1}sans",
                  "{\\be2\\bord3\\3a&H40&\\4c&H0000FF&\\xshad3\\yshad-2\\4a&H20&}Shadows"}},
        Ordinary{"Decimals",
                 Header(),
                 {"{\\bord1.5\\blur0.6\\fscx95.5\\frz-7.25\\shad-1.5\\fsp0.5\\fs22.5}Decimal sizes",
                  "{\\an8\\c&HFF&\\1c&H00FF00\\3c&H80\\alpha&H40\\1a&HC0&}Colours"}},
        Ordinary{"SizesRelative", Header(), {"{\\fs+3}bigger{\\fs-3}smaller{\\fs}again{\\fs0}zero"}},
        Ordinary{"Drawings",
                 Header(),
                 {"{\\p1\\pbo-20\\bord2\\blur2}m 0 0 l 100 0 100 50 0 50{\\p0} after",
                  "{\\an7\\pos(0,0)\\p3\\fscx200}m 0 0 l 400 0 400 400 0 400 n 50 50 l 60 60 70 50"}},
        Ordinary{"FullHd",
                 Header("PlayResX: 1920\nPlayResY: 1080\nScaledBorderAndShadow: yes\nWrapStyle: 0\n"),
                 {"{\\fs60\\bord3\\shad2}A line of a full HD script that is long enough to wrap onto a second line",
                  "{\\pos(960,100)\\fs80\\blur4\\t(0,500,\\fscx120\\fscy120)}Sign"}},
        Ordinary{"LayoutAndUnscaledBorders",
                 Header("PlayResX: 1920\nPlayResY: 1080\nLayoutResX: 1920\nLayoutResY: 1080\n"
                        "ScaledBorderAndShadow: no\nWrapStyle: 2\n"),
                 {"{\\fs70\\bord4\\blur2}No wrap at all in this line of text\\Nunless broken", "{\\q1\\an8}Top"}},
        Ordinary{"WithoutAPlayResolution", Header("WrapStyle: 1\n"), {"{\\q3}Wrapped by the default resolution"}},
        Ordinary{"CaptionEscapes", Header(), {"a\\{\\\\b1\\}\\Nc}d{e"}},
        Ordinary{"ManyLinesAtOnce",
                 Header(),
                 {"One", "Two", "{\\an8}Three", "{\\an8}Four", "{\\an5\\fs30}Five", "{\\a6}Six", "{\\a10}Seven"}}),
    [](const testing::TestParamInfo<Ordinary>& info) { return std::string(info.param.name); });

// Of many events at once, a render draws the first few hundred.
TEST(AssScriptBounds, ARenderDrawsItsFirstEventsOnly) {
  // Lays the events out in a grid, 64 to a row, 6 units apart and 9 between rows: event 100 stands
  // at (216, 9). The last row is at 279, within the 288 of the play area, so every event has a
  // place of its own and one more or one fewer shows in the picture.
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    lines.push_back(std::to_string(i) + ",0,Default,,0,0,0,,{\\an7\\bord0\\shad0\\pos(" + std::to_string(i % 64 * 6) +
                    "," + std::to_string(i / 64 * 9) + ")\\fs8}x");
  }
  const auto first = [&lines](size_t n) { return std::vector<std::string>(lines.begin(), lines.begin() + long(n)); };
  const std::vector<uint8_t> all = DrawBounded(Header(), lines, 0);
  EXPECT_TRUE(all == DrawBounded(Header(), first(kMaxAssEvents), 0));
  // With one event fewer the picture must change, which shows that the last event allowed is
  // really drawn and that the limit is not lower than kMaxAssEvents.
  EXPECT_FALSE(all == DrawBounded(Header(), first(kMaxAssEvents - 1), 0));
  // All 2000 drawn look different, so the equality above does not come from later events that
  // leave no ink.
  EXPECT_FALSE(all == DrawUnbounded(Header(), lines, 0));
}

struct Heavy {
  const char* name;
  std::string header;
  std::vector<std::string> texts;
};

// The peak resident size a render of the events adds, in MiB, measured in a process of its own.
long RenderGrowthMiB(const Heavy& script) {
  // ru_maxrss is a high-water mark that never falls, so in the test process an earlier, heavier
  // render would hide the growth of this one. The child sends its result back through the pipe.
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::vector<std::string> lines;
    for (size_t i = 0; i < script.texts.size(); ++i)
      lines.push_back(std::to_string(i) + ",0,Default,,0,0,0,," + script.texts[i]);
    AssRenderer renderer;
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4, 0);
    // A first small render before the baseline is read, so that loading the library and the fonts
    // does not count as growth of the script under test.
    renderer.Blend("", "0,0,Default,,0,0,0,,Hi", 0, bgra.data(), kWidth, kHeight, kWidth * 4);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The baseline, in KiB as Linux reports it, hence the division by 1024 below.
    const long before = usage.ru_maxrss;
    std::vector<CSubtitleGraphicsDataReference::TextEvent> events;
    for (const std::string& line : lines) events.push_back({line, 500});
    RObject<CSubtitleGraphicsDataReference> data(
        CSubtitleGraphicsDataReference::CreateText(script.header.c_str(), std::move(events)));
    renderer.Draw(*data, bgra.data(), kWidth, kHeight, kWidth * 4);
    getrusage(RUSAGE_SELF, &usage);
    const long grown = (usage.ru_maxrss - before) / 1024;
    (void)!write(fds[1], &grown, sizeof grown);
    // Leaves at once, without the exit handlers and the flushing of output buffers that the child
    // has copied from the test process.
    _exit(0);
  }
  // The parent must close its own writing end, or the read would wait for ever when the child dies
  // before it writes.
  close(fds[1]);
  long grown = -1;
  // A child that ended early leaves the pipe empty, and the short read becomes -1. That keeps a
  // crash apart from a render that added nothing, which gives 0.
  if (read(fds[0], &grown, sizeof grown) != ssize_t(sizeof grown)) grown = -1;
  close(fds[0]);
  int status = 0;
  // Reaps the child so that none is left behind as a zombie. Its status is not looked at, since a
  // render that crashes already shows as -1.
  waitpid(child, &status, 0);
  return grown;
}

class HeavyAssScripts : public testing::TestWithParam<Heavy> {};

// Scripts that made one render take seconds and gigabytes at 640 x 360, by size, drawing, resolution
// and number of events; each now adds at most a few hundred MB at its peak.
TEST_P(HeavyAssScripts, OneRenderStaysWithinAFewHundredMB) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr long kMostMiB = 1024;  // the sanitizers' own bookkeeping grows with every allocation
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  // The same allowance for compilers that report sanitizers through __has_feature. The test for it
  // is nested because a preprocessor without __has_feature could not parse the call in the same
  // condition.
  constexpr long kMostMiB = 1024;
#else
  constexpr long kMostMiB = 300;
#endif
#else
  // For compilers without __has_feature; to be kept equal to the limit in the branch above.
  constexpr long kMostMiB = 300;
#endif
  const long grown = RenderGrowthMiB(GetParam());
  // Catches the -1 of RenderGrowthMiB, which would otherwise pass the upper limit.
  EXPECT_GE(grown, 0) << "the render ended its process";
  EXPECT_LT(grown, kMostMiB) << "MiB more at the peak";
}

// The copies are identical; RenderGrowthMiB puts a different index before each, so libass does not
// drop them as repeats.
std::vector<std::string> Many(const std::string& text, int count) {
  return std::vector<std::string>(size_t(count), text);
}

// The cases need different bounds. Oversized tag values meet the caps, and TinyLayoutResolution
// relies on the header being held near the picture. In LargeGlyphsWithBordersAndBlur and
// LongLinesOfLargeGlyphs every value is already within its cap (28 of 28.8, 288 of 288, 400 of
// 400), so there it is the ink budget that has to end the line. ManyEventsAtOnce stacks 2000
// events on one spot.
INSTANTIATE_TEST_SUITE_P(
    Scripts, HeavyAssScripts,
    testing::Values(
        Heavy{"FontSizeAfterTab", Header(), {"{\\fs\t30000}Hello World"}},
        Heavy{"FontSizeInParentheses", Header(), {"{\\fs(9000)}Hello World"}},
        Heavy{"ScaleInParentheses", Header(), {"{\\fs300\\fscx(5000)\\fscy(5000)}Hello World"}},
        Heavy{"Drawing", Header(), {"{\\p1}m 0 0 l 30000 0 30000 30000 0 30000"}},
        Heavy{"VectorClip", Header(), {"{\\clip(m 0 0 l 30000 0 30000 30000 0 30000)}Hello World"}},
        Heavy{"BorderInParentheses", Header(), {"{\\bord(5000)}Hello World"}},
        Heavy{"TinyLayoutResolution",
              Header("PlayResX: 384\nPlayResY: 288\nScaledBorderAndShadow: yes\nLayoutResX: 1\nLayoutResY: 1\n"),
              {"{\\blur5\\bord5\\fs60}Hello World"}},
        Heavy{"ManyEventsAtOnce", Header(), Many("{\\pos(192,144)\\fs288\\bord20\\blur5}Hello World", 2000)},
        Heavy{"TransformToLargeSizes",
              Header(),
              {"{\\fs288\\t(\\blur(1000)\\bord(1000)\\shad(1000)\\fscx(9000))}" + std::string(20, 'W')}},
        Heavy{"LargeGlyphsWithBordersAndBlur",
              Header(),
              {"{\\fs288\\fscx400\\bord28\\shad28\\blur28}" + std::string(200, 'W')}},
        Heavy{"LongLinesOfLargeGlyphs", Header(), {"{\\q2\\fs288\\fscx400}" + std::string(400, 'W')}}),
    [](const testing::TestParamInfo<Heavy>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace AssScriptBoundsTests
