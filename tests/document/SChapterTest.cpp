#include <gtest/gtest.h>

#include <memory>

#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "document/model/SChapter.h"
#include "mox/time/CTimeCode.h"

namespace tavrel::test {
namespace {

using Quillmarsh::Mox::CTimeCode;

// A new time code object at 25 frames per second in units of 1/2500 s (100 units a frame).
std::shared_ptr<MoxTimeCode> TimeCodeAt(int64_t frames) {
  CTimeCode value(2500, 100, 25);
  value.FromFrames(frames);
  auto code = Zell::DCreate<MoxTimeCode>();
  code->SetTimeCode(value);
  return code;
}

TEST(SChapterTest, StartsWithAnIdentityAndATimeCode) {
  auto chapter = Zell::DCreate<SChapter>();
  auto other = Zell::DCreate<SChapter>();
  EXPECT_EQ(chapter->ModelTypeName(), "Chapter");
  EXPECT_FALSE(chapter->uuid().empty());
  EXPECT_NE(chapter->uuid(), other->uuid());
  EXPECT_TRUE(chapter->timeCode());
  EXPECT_NE(chapter->timeCode(), other->timeCode());
  EXPECT_EQ(chapter->time(), 0);
}

TEST(SChapterTest, TimeCodeSetsTheTime) {
  auto chapter = Zell::DCreate<SChapter>();
  chapter->timeCode = TimeCodeAt(50);
  EXPECT_EQ(chapter->time(), 2 * Quillmarsh::Mox::kTicksPerSecond);
  EXPECT_EQ(chapter->timeCode()->GetTimeCode().GetTotalFrames(), 50);
}

TEST(SChapterTest, TimeInsideAFrameNamesThatFrameInTheSameTimeCode) {
  auto chapter = Zell::DCreate<SChapter>();
  chapter->timeCode = TimeCodeAt(0);
  const auto code = chapter->timeCode();
  NotificationCounter timeCodeChanges(*chapter, "TimeCode");

  // 2.079 s lies inside frame 51 (2.04 s to 2.08 s).
  chapter->time = 20'790'000;
  EXPECT_EQ(code->GetTimeCode().GetTotalFrames(), 51);
  EXPECT_EQ(chapter->timeCode(), code) << "the same object carries the new frame";
  EXPECT_EQ(timeCodeChanges.count, 0);
  EXPECT_EQ(chapter->time(), 20'790'000) << "the time is not rounded to the frame";
}

// A video whose time code starts at 01:00:00:00: the chapter's time code carries that start, its
// time counts from the movie's start.
TEST(SChapterTest, TheTimeCodeCarriesTheVideosStart) {
  auto chapter = Zell::DCreate<SChapter>();
  const auto start = TimeCodeAt(3600 * 25);
  chapter->SetTimeCodeBase(start->GetTimeCode().GetTime());
  chapter->timeCode = start;
  EXPECT_EQ(chapter->time(), 0);
  chapter->time = 5 * Quillmarsh::Mox::kTicksPerSecond;
  EXPECT_EQ(chapter->timeCode()->GetTimeCode().GetTotalFrames(), 3600 * 25 + 125) << "01:00:05:00";
  chapter->timeCode = TimeCodeAt(3600 * 25 + 250);
  EXPECT_EQ(chapter->time(), 10 * Quillmarsh::Mox::kTicksPerSecond);
}

}  // namespace
}  // namespace tavrel::test
