/*
 * Checks that text subtitle files of several formats are read into one kind of track, with events
 * timed in milliseconds and their text in ASS form. Small files are written on the spot or taken
 * from the fixtures and passed to ReadTextSubtitleFile; TextAt then looks up what shows at a given
 * time. The last test covers the status given for each kind of input that cannot be read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MoxFixtures.h"
#include "mox/subtitle/TextSubtitleFile.h"

using namespace Quillmarsh::Mox;
using namespace Quillmarsh::Mox::Av;
using tavrel::test::FixturePath;
using tavrel::test::WriteFile;

namespace {

// The text of the event showing at ms without its override blocks, or empty.
std::string TextAt(const TextSubtitleTrack& track, int64_t ms) {
  std::string text;
  for (size_t i = 0; i < track.events.size(); ++i) {
    const TextSubtitleEvent& e = track.events[i];
    // An event without an end (negative) lasts until the next one starts, or without limit if it
    // is the last.
    const int64_t end = e.end >= 0 ? e.end : i + 1 < track.events.size() ? track.events[i + 1].start : INT64_MAX;
    if (e.start > ms || ms >= end) continue;
    size_t field = 0;  // the Text field follows eight others
    for (int commas = 0; commas < 8 && field != std::string::npos; ++commas) field = e.ass.find(',', field) + 1;
    text = e.ass.substr(field);
  }
  // Override blocks are the parts in braces: "{\i1}Hello" becomes "Hello".
  for (size_t open; (open = text.find('{')) != std::string::npos;) text.erase(open, text.find('}', open) - open + 1);
  return text;
}

}  // namespace

TEST(TextSubtitleFile, ReadsEachTextFormatThroughItsDemuxer) {
  // Each file shows "Hello" from 1 s to 2 s, so the same three lookups fit them all. In the
  // MicroDVD file the first line sets 25 frames per second, which puts frames 25 to 50 at those
  // times and "Bye" at 3 s, after the last lookup.
  const struct {
    const char* name;
    std::string text;
    const char* demuxer;
  } files[] = {
      {"hello.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n", "srt"},
      {"hello.vtt", "WEBVTT\n\n00:01.000 --> 00:02.000\nHello\n", "webvtt"},
      {"hello.txt", "{1}{1}25\n{25}{50}Hello\n{75}{80}Bye\n", "microdvd"},  // the probe wants three lines
      // Pop-on 608: load "Hello", show it at 1 s (frame 30 at 30 fps), erase it at 2 s.
      {"hello.scc",
       "Scenario_V1.0\n\n00:00:00:20\t9420 9420 94ae 94ae c8e5 ecec ef80\n\n00:00:01:00\t942f 942f\n\n"
       "00:00:02:00\t942c 942c\n\n",
       "scc"},
  };
  for (const auto& f : files) {
    TextSubtitleTrack track;
    ASSERT_EQ(ReadTextSubtitleFile(WriteFile(f.name, f.text).c_str(), nullptr, track), kOK) << f.name;
    EXPECT_EQ(track.demuxer, f.demuxer);
    EXPECT_FALSE(track.header.empty()) << f.name;
    EXPECT_EQ(TextAt(track, 1500), "Hello") << f.name;
    EXPECT_EQ(TextAt(track, 500), "") << f.name;
    EXPECT_EQ(TextAt(track, 2100), "") << f.name;
  }
}

TEST(TextSubtitleFile, FixtureSubtitlesKeepTheirTimes) {
  TextSubtitleTrack track;
  ASSERT_EQ(ReadTextSubtitleFile(FixturePath("subtitles.srt").c_str(), nullptr, track), kOK);
  ASSERT_EQ(track.events.size(), 2u);
  EXPECT_EQ(track.events[0].start, 200);
  EXPECT_EQ(track.events[0].end, 1000);
  EXPECT_EQ(TextAt(track, 1500), "World");
  // The track's duration is in milliseconds, like the event times.
  EXPECT_EQ(track.duration, 1800);
}

TEST(TextSubtitleFile, RefusesWhatNoTextDemuxerReads) {
  TextSubtitleTrack track;
  EXPECT_EQ(ReadTextSubtitleFile(WriteFile("unknown.txt", "just some words\nnothing here\n").c_str(), nullptr, track),
            kErrUnsupported);
  // A movie is no secondary subtitle file, whatever it holds.
  EXPECT_EQ(ReadTextSubtitleFile(FixturePath("quicktime.mov").c_str(), nullptr, track), kErrUnsupported);
  // An empty file with a known extension fails differently from unknown content, and a missing
  // file differently again, so callers can tell the three apart.
  EXPECT_EQ(ReadTextSubtitleFile(WriteFile("empty.srt", "").c_str(), nullptr, track), kErrDecoder);
  EXPECT_EQ(ReadTextSubtitleFile("/nonexistent/a.srt", nullptr, track), kErrIO);
  EXPECT_FALSE(IsTextSubtitleDemuxer("mov,mp4,m4a,3gp,3g2,mj2"));
  EXPECT_TRUE(IsTextSubtitleDemuxer("webvtt"));
}
