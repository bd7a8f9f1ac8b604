// What one render of a subtitle script costs: each script of the table drawn once at 640 x 360 in a
// process of its own (after a warm-up render that loads the fonts), with its wall time, the process's
// peak resident size and a checksum of the picture, so that heavy scripts show their cost and ordinary
// ones show that they draw as before. Target: every script renders in under 0.5 s and 300 MB. Exit
// status 1 when one misses it.
//
//   tavrel_subtitle_cost_bench [NAME...]   (all scripts without a name)

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchTools.h"
#include "mox/base/RObject.h"
#include "mox/internal/AssRenderer.h"
#include "mox/sample/CSubtitleGraphicsDataReference.h"

using namespace Quillmarsh::Mox;
using namespace tavrel::bench;

namespace {

// Runs a table of subtitle scripts one after another, forking a child for each and printing a row
// of its figures. The child draws a small fixed text, then the script with the same renderer, and
// sends its figures back as one struct through a pipe. A peak resident size never falls within a
// process, so sharing one between scripts would let a heavy script hide the cost of those after
// it. A child that ends without sending its figures is recognised by negative seconds and counts
// as a miss, and the run goes on.
constexpr int kWidth = 640, kHeight = 360;
constexpr double kTargetSeconds = 0.5;
constexpr long kTargetMiB = 300;
// Far above the target, so a slow script still gets its real time in the table: one that takes 20
// s is printed as MISSED with 20.000, and only a runaway one loses its figures.
constexpr int kKillAfterSeconds = 120;

// A script header with the default style; extra lines go into [Script Info].
std::string Header(const std::string& info = std::string(), int fontSize = 20) {
  // The extra lines follow the default keys, so "PlayResY: 1" stands after "PlayResY: 288" and
  // does not replace it in the text. The string ends right after the [Events] format line, which
  // lets a caller append Comment or Dialogue rows directly.
  return "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\nScaledBorderAndShadow: yes\n" + info +
         "\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
         "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
         "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
         "Style: Default,sans-serif," +
         std::to_string(fontSize) +
         ",&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
         "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

// Builds an event without start and end times, unlike the rows under the header's Format line.
// Event("Hi", 3) gives "3,0,Default,,0,0,0,,Hi". The text comes last, so commas in it, as in
// \pos(192,60), need no escaping.
std::string Event(const std::string& text, int readOrder = 0) {
  return std::to_string(readOrder) + ",0,Default,,0,0,0,," + text;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// One row of the table. The name is the label printed, the argument that selects the row, and for
// some rows the key by which Scripts() fills in the events.
struct Script {
  std::string name;
  std::string header;
  std::vector<std::string> texts;  // the events shown at once
};

std::vector<Script> Scripts() {
  const std::string hello = "Hello World";
  const std::string square = "m 0 0 l 30000 0 30000 30000 0 30000";
  // In these literals "\\t" is the script's animation tag while "\t" is a real tab character; some
  // rows put a tab, vertical tab, form feed or bracket before a number to measure that spelling
  // too. The drawing under \p4 has coordinates divided by 8, so its 240000 covers the same 30000
  // units as the \p1 square. Rows with an empty event list are filled by the loop below.
  std::vector<Script> scripts = {
      {"ordinary line", Header(), {"Hello World, an ordinary subtitle line"}},
      {"ordinary two lines", Header(), {"{\\i1}First line{\\i0}\\Nsecond line"}},
      {"ordinary typeset",
       Header(),
       {"{\\pos(192,60)\\fs40\\bord2\\shad1\\blur1\\fscx120\\frz5\\c&H00FFFF&}Title",
        "{\\an7\\pos(10,10)\\p1\\bord1}m 0 0 l 60 0 60 20 0 20{\\p0}"}},
      {"ordinary karaoke", Header(), {"{\\k20}Ka{\\k30}ra{\\kf40}o{\\ko25}ke {\\t(0,500,\\fs30\\1c&H0000FF&)}grow"}},
      {"fs tab 30000", Header(), {"{\\fs\t30000}" + hello}},
      {"fs vt 30000", Header(), {"{\\fs\v30000}" + hello}},
      {"fs ff 30000", Header(), {"{\\fs\f30000}" + hello}},
      {"fs (9000)", Header(), {"{\\fs(9000)}" + hello}},
      {"fs 300 fscx fscy (5000)", Header(), {"{\\fs300\\fscx(5000)\\fscy(5000)}" + hello}},
      {"drawing 30000", Header(), {"{\\p1}" + square}},
      {"drawing 30000 p4", Header(), {"{\\p4}m 0 0 l 240000 0 240000 240000 0 240000"}},
      {"drawing bezier 1e9", Header(), {"{\\p1}m 0 0 b 1000000000 0 0 1000000000 5 5"}},
      {"drawing fscx 400", Header(), {"{\\p1\\fscx400\\fscy400}m 0 0 l 1000 0 1000 1000 0 1000"}},
      {"vector clip 30000", Header(), {"{\\clip(" + square + ")}" + hello}},
      {"vector iclip 30000 blur", Header(), {"{\\iclip(" + square + ")\\blur20}" + hello}},
      {"LayoutResY 1", Header("LayoutResX: 640\nLayoutResY: 1"), {"{\\blur5\\bord3}" + hello}},
      {"LayoutResY 1 alone", Header("LayoutResY: 1"), {"{\\blur5}" + hello}},
      {"LayoutRes 1x1 unscaled border",
       "[Script Info]\nScriptType: v4.00+\nLayoutResX: 1\nLayoutResY: 1\nScaledBorderAndShadow: no\n\n"
       "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
       "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
       "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
       "Style: Default,sans-serif,20,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,4,4,2,10,10,10,0\n\n"
       "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n",
       {hello}},
      {"LayoutResY 1000000 frx", Header("LayoutResX: 640\nLayoutResY: 1000000"), {"{\\frx60\\fs100}" + hello}},
      {"LayoutRes 1x1 blur border", Header("LayoutResX: 1\nLayoutResY: 1"), {"{\\blur5\\bord5\\fs60}" + hello}},
      {"LayoutResY 1 unscaled", Header("LayoutResY: 1\nScaledBorderAndShadow: no"), {"{\\bord5\\blur5}" + hello}},
      {"PlayResY 1", Header("PlayResY: 1"), {"{\\fs40\\blur3}" + hello}},
      {"2000 events", Header(), {}},
      {"2000 events fs 100", Header(), {}},
      {"2000 events placed fs 288", Header(), {}},
      {"bord (5000)", Header(), {"{\\bord(5000)}" + hello}},
      {"xbord ybord tab 5000", Header(), {"{\\xbord\t5000\\ybord\t5000}" + hello}},
      {"shad 5000", Header(), {"{\\shad\t5000}" + hello}},
      {"blur 100 fs 288", Header(), {"{\\fs288\\blur(100)}" + hello}},
      {"be 127 fs 288", Header(), {"{\\fs288\\be127}" + hello}},
      {"fax 100", Header(), {"{\\fs100\\fax100}" + hello}},
      {"frx 89 org far", Header(), {"{\\org(1000000,1000000)\\frx89\\fry89\\fs200}" + hello}},
      {"fry 90 fs 288", Header(), {"{\\fry90\\frx30\\fs288\\fscx400}" + hello}},
      {"fs+ chain", Header(), {"{\\fs+50\\fs+50\\fs+50\\fs+50\\fs+50}" + hello}},
      {"t fs 30000", Header(), {"{\\t(0,1,\\fs30000)}" + hello}},
      {"t nested fscx", Header(), {"{\\t(\\fscx5000\\fscy5000)}" + hello}},
      {"style size 30000", Header(std::string(), 30000), {hello}},
      {"long line q2 fs 288 fscx 400", Header(), {"{\\q2\\fs288\\fscx400}" + Repeat("W", 400)}},
      {"long word fs 288", Header(), {"{\\fs288}" + Repeat("W", 2000)}},
      {"100000 letters", Header(), {Repeat("abcdefghij ", 10000)}},
      {"5000 override blocks", Header(), {Repeat("{\\fs60\\bord3\\blur2}W", 5000)}},
      {"500 font names", Header(), {}},
      {"drawing at the ink budget", Header(), {"{\\p1\\bord28\\shad28\\blur28}m 0 0 l 2200 0 2200 2200 0 2200"}},
      {"text at the ink budget", Header(), {"{\\fs288\\fscx400\\bord28\\shad28\\blur28}" + Repeat("W", 200)}},
      {"256 events at the ink budget", Header(), {}},
      {"t to the caps", Header(), {"{\\fs288\\t(\\blur(1000)\\bord(1000)\\shad(1000)\\fscx(9000))}" + Repeat("W", 20)}},
      {"fsp 100000", Header(), {"{\\fsp100000}" + hello}},
      {"pbo 1e9", Header(), {"{\\p1\\pbo1000000000}m 0 0 l 100 0 100 100 0 100"}},
      {"4 MB header",
       Header() + Repeat("Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,," + Repeat("x", 100) + "\n", 40000),
       {hello}},
      {"header events",
       Header() + Repeat("Dialogue: 0,0:00:00.00,9:00:00.00,Default,,0,0,0,,{\\fs200}W\n", 2000),
       {hello}},
  };
  // Fills the rows whose events are generated, matching on the exact name. Renaming a row in the
  // table alone would leave it without events, and it would then measure an empty script.
  for (auto& script : scripts) {
    if (script.name == "2000 events")
      for (int i = 0; i < 2000; ++i) script.texts.push_back(hello);
    if (script.name == "2000 events fs 100")
      for (int i = 0; i < 2000; ++i) script.texts.push_back("{\\fs100\\bord4}" + hello);
    // Spreads the events along the middle line: x wraps at the script width of 384, so event 384
    // is back at x = 0, and y = 144 is half the height of 288.
    if (script.name == "2000 events placed fs 288")
      for (int i = 0; i < 2000; ++i)
        script.texts.push_back("{\\pos(" + std::to_string(i % 384) + ",144)\\fs288\\bord20\\blur5}" + hello);
    if (script.name == "256 events at the ink budget")
      for (int i = 0; i < 256; ++i) script.texts.push_back("{\\fs100\\bord28\\shad28\\blur28}" + hello);
    // Each event names a different font, NoSuchFont0 to NoSuchFont499, so no font name is repeated
    // within the script.
    if (script.name == "500 font names")
      for (int i = 0; i < 500; ++i) script.texts.push_back("{\\fnNoSuchFont" + std::to_string(i) + "}" + hello);
  }
  return scripts;
}

// Crosses the pipe as raw bytes, so it must stay trivially copyable: a std::string or pointer
// member would be meaningless in the parent. Seconds left at -1 mean that no render was completed.
struct Result {
  double seconds = -1;
  long peakMiB = -1;
  long warmMiB = -1;
  uint32_t checksum = 0;
  // After a finished render, what Draw returned. Otherwise the negated signal number, such as -14
  // for SIGALRM on Linux, or -1000 when the child ended without a signal.
  int status = 0;
};

// Linux reports ru_maxrss in KiB. The division rounds down, so 307199 KiB reads as 299 MiB and
// 307200 as 300.
long PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// 32-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^32. The
// result depends on byte order and position, so a shifted picture normally changes it too. It is
// printed for comparison between runs, not checked here.
uint32_t Checksum(const std::vector<uint8_t>& bytes) {
  uint32_t hash = 2166136261u;
  for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  return hash;
}

// Runs in the child: one warm-up render, then the script's.
Result Measure(const Script& script) {
  Result result;
  Av::AssRenderer renderer;
  // Four bytes a pixel with no padding between rows: a stride of 2560 bytes and 921600 in total.
  std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
  RObject<CSubtitleGraphicsDataReference> warm(
      CSubtitleGraphicsDataReference::CreateText("", "0,0,Default,,0,0,0,,Hi"));
  renderer.Draw(*warm, picture.data(), kWidth, kHeight, kWidth * 4);
  // Read before the script's events are built, so the difference between peak and warm covers
  // their memory as well as the render's.
  result.warmMiB = PeakMiB();
  std::vector<CSubtitleGraphicsDataReference::TextEvent> events;
  for (size_t i = 0; i < script.texts.size(); ++i) events.push_back({Event(script.texts[i], int(i)), 500});
  // Made before the clock starts: the time covers Draw alone, while the memory taken here still
  // counts in the peak.
  RObject<CSubtitleGraphicsDataReference> data(
      CSubtitleGraphicsDataReference::CreateText(script.header.c_str(), std::move(events)));
  // Removes the warm-up's pixels, which would otherwise show through wherever the script draws
  // nothing and end up in the checksum.
  std::fill(picture.begin(), picture.end(), 0);
  const auto start = Clock::now();
  result.status = int(renderer.Draw(*data, picture.data(), kWidth, kHeight, kWidth * 4));
  result.seconds = Ms(start) / 1000;
  result.peakMiB = PeakMiB();
  result.checksum = Checksum(picture);
  return result;
}

// The script measured in a process of its own, killed after kKillAfterSeconds.
Result MeasureApart(const Script& script) {
  int fds[2];
  // Without a pipe the default Result goes back, and its negative seconds make main count the
  // script as missed.
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The default action of SIGALRM ends the child, even in the middle of a render. Its end of the
    // pipe closes with it, which releases the parent from its read.
    alarm(kKillAfterSeconds);
    const Result result = Measure(script);
    (void)!write(fds[1], &result, sizeof result);
    // Not exit(): the child inherited a copy of the parent's stdout buffer, and flushing it here
    // would print pending rows a second time when the output goes to a file or pipe.
    _exit(0);
  }
  // Must come before the read. While the parent itself held the write end open, a child that died
  // without writing would never produce end of file, and the read would block for good.
  close(fds[1]);
  Result result;
  const ssize_t got = read(fds[0], &result, sizeof result);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  // Reaps the child and fetches its resource usage from the kernel, which is available even when
  // the child was killed before it could report.
  wait4(child, &status, 0, &usage);
  // Anything but a whole struct is discarded and the defaults restored, so that seconds is -1
  // again; only the peak and the reason for the end are filled in.
  if (got != ssize_t(sizeof result)) {
    result = Result();
    result.peakMiB = usage.ru_maxrss / 1024;
    result.status = WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // Names are compared whole and contain spaces, so each is passed as one quoted argument, such as
  // "fs tab 30000".
  std::vector<std::string> wanted(argv + 1, argv + argc);
  bool ok = true;
  double load[3] = {0, 0, 0};
  // Printed because other work on the machine lengthens the wall times; the value stays 0 if the
  // load cannot be read.
  getloadavg(load, 3);
  std::printf("one render at %dx%d, each script in a process of its own; load average %.2f\n", kWidth, kHeight,
              load[0]);
  std::printf("%-32s %10s %10s %10s %10s\n", "script", "seconds", "peak MiB", "warm MiB", "checksum");
  for (const Script& script : Scripts()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), script.name) == wanted.end()) continue;
    const Result r = MeasureApart(script);
    if (r.seconds < 0) {
      std::printf("%-32s %10s %10ld %10s %10s  (ended by signal %d)\n", script.name.c_str(), "killed", r.peakMiB, "-",
                  "-", -r.status);
      ok = false;
      continue;
    }
    // Both limits are strict: a peak that reads 300 MiB is already a miss.
    const bool met = r.seconds < kTargetSeconds && r.peakMiB < kTargetMiB;
    ok = ok && met;
    std::printf("%-32s %10.3f %10ld %10ld   %08x%s\n", script.name.c_str(), r.seconds, r.peakMiB, r.warmMiB, r.checksum,
                met ? "" : "  MISSED");
    // Shows each row as soon as it is measured, even when the output is redirected and therefore
    // fully buffered.
    std::fflush(stdout);
  }
  std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
  return ok ? 0 : 1;
}
