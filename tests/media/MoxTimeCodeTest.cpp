/*
 * Tests where a video track's start time code comes from and what replaces it when the file has
 * none. A code stored in the file wins; otherwise the track builds one at frame 0 from its frame
 * rate, and without any source it gives the default value. The rate calculation is also tested
 * alone with normal and unusable rates. The last test covers the object that wraps a time code,
 * for which observers react to a new object and not to a changed value.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/time/MoxTimeCode.h"
#include "media/tracks/MoxVideoTrack.h"
#include "support/TemporaryFolder.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;

namespace {

std::string Text(const CTimeCode& timeCode) {
  char buffer[CTimeCode::kStringSize];
  // The result is turned into a string before the local buffer goes out of scope.
  return timeCode.ToString(buffer, ':');
}

TEST(MoxTimeCodeTest, AFileWithAStartTimeCodeGivesIt) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = loaded.asset->videoTrack();
  ASSERT_TRUE(track);
  EXPECT_TRUE(track->HasFirstSampleTimeCode());
  auto first = track->FirstSampleTimeCode();
  ASSERT_TRUE(first);
  EXPECT_EQ(Text(first->GetTimeCode()), "01:00:00:00");
  // The modulus is the whole number of frames counted per second.
  EXPECT_EQ(first->GetTimeCode().GetModulus(), 25);
  CTimeCode expected;
  RObject<CVideoIndexer> indexer(loaded.reader->GetVideoIndexer(0));
  // Reads the code directly from the indexer, where a negative result means failure, and expects
  // the track to pass on the same value unchanged.
  ASSERT_GE(indexer->GetFirstSampleTimeCode(expected), 0);
  EXPECT_EQ(first->GetTimeCode(), expected);
}

TEST(MoxTimeCodeTest, A2997FileWithoutOneFallsBackToThirtyFramesPerSecond) {
  auto loaded = LoadFixture("media-ntsc.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = loaded.asset->videoTrack();
  ASSERT_TRUE(track);
  EXPECT_FALSE(track->HasFirstSampleTimeCode());
  auto first = track->FirstSampleTimeCode();
  ASSERT_TRUE(first);
  const CTimeCode code = first->GetTimeCode();
  auto properties = track->VideoProperties();
  ASSERT_TRUE(properties);
  // The rate of 30000/1001, about 29.97, is counted as 30 frames per second. Time scale and frame
  // duration keep their exact values, and the code starts at frame 0 without dropping numbers.
  EXPECT_EQ(code.GetModulus(), 30);
  EXPECT_EQ(code.GetTimeScale(), properties->GetTimeScale());
  EXPECT_EQ(code.GetDuration(), properties->GetFrameDuration());
  EXPECT_EQ(code.GetTotalFrames(), 0);
  EXPECT_FALSE(code.IsDropFrame());
}

// The start time code comes from a compressed reader of the first video medium: once the file can no
// longer be read, the track has none and falls back to the code of its rate.
TEST(MoxTimeCodeTest, AFileThatCanNoLongerBeReadHasNoStartTimeCode) {
  namespace fs = std::filesystem;
  const tavrel::test::TemporaryFolder folder("tavrel-timecode");
  // Works on a copy because the test deletes the file later, and the shared fixture has to
  // survive.
  const fs::path copy = folder.At("copy.mov");
  ASSERT_TRUE(fs::copy_file(tavrel::test::FixturePath("quicktime.mov"), copy, fs::copy_options::overwrite_existing));
  RObject<CString> path(new CString(copy.c_str()));
  RObject<CAssetReader2> reader(CAssetReader2::Create(path.get()));
  ASSERT_TRUE(reader);
  auto asset = Zell::DCreate<MoxAsset>();
  asset->LoadTracks(reader.get());
  auto track = asset->videoTrack();
  ASSERT_TRUE(track);
  // Proves that the copy has a start time code while it can be read, so the missing code further
  // down is due to the removal alone.
  ASSERT_TRUE(track->HasFirstSampleTimeCode());
  ASSERT_EQ(Text(track->FirstSampleTimeCode()->GetTimeCode()), "01:00:00:00");

  // The track is not told about the removal. The next call must try the file again and not answer
  // from an earlier result.
  fs::remove(copy);
  EXPECT_FALSE(track->HasFirstSampleTimeCode());
  const CTimeCode code = track->FirstSampleTimeCode()->GetTimeCode();
  auto properties = track->VideoProperties();
  ASSERT_TRUE(properties);
  // The properties loaded earlier are still there, so the fallback knows the rate of 25. Only the
  // hour of the stored start is lost, and the count begins at 0.
  EXPECT_EQ(code.GetModulus(), 25);
  EXPECT_EQ(code.GetTimeScale(), properties->GetTimeScale());
  EXPECT_EQ(code.GetDuration(), properties->GetFrameDuration());
  EXPECT_EQ(code.GetTotalFrames(), 0);
}

TEST(MoxTimeCodeTest, ATrackWithoutAnIndexerGivesTheDefaultTimeCode) {
  auto track = Zell::DCreate<MoxVideoTrack>();
  EXPECT_FALSE(track->HasFirstSampleTimeCode());
  auto first = track->FirstSampleTimeCode();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetTimeCode(), CTimeCode());
}

struct TimeCodeRateCase {
  const char* name;
  long long scale;
  int64_t frameDuration;
  // Empty where no time code can be made from the scale and frame duration.
  std::optional<int32_t> framesPerSecond;
};

void PrintTo(const TimeCodeRateCase& c, std::ostream* os) { *os << c.name; }

class RateTimeCode : public testing::TestWithParam<TimeCodeRateCase> {};

TEST_P(RateTimeCode, NearestWholeRateOrNothing) {
  const TimeCodeRateCase& c = GetParam();
  const auto code = MoxVideoTrack::RateTimeCode(c.scale, c.frameDuration);
  // Stops the test on a mismatch, so the expected value is read below only when there is one.
  ASSERT_EQ(code.has_value(), c.framesPerSecond.has_value());
  if (code) {
    EXPECT_EQ(code->GetModulus(), *c.framesPerSecond);
    EXPECT_EQ(code->GetTimeScale(), c.scale);
    EXPECT_EQ(code->GetDuration(), c.frameDuration);
  }
}

// The scale divided by the frame duration is rounded to the nearest whole number: 24000 / 1001 =
// 23.98 gives 24 and 60000 / 1001 = 59.94 gives 60. Zero or negative input gives nothing, and
// neither does LLONG_MAX / 1, which is far more than the 32-bit frame count can hold.
INSTANTIATE_TEST_SUITE_P(Rates, RateTimeCode,
                         testing::Values(TimeCodeRateCase{"Ntsc", 30000, 1001, 30},
                                         TimeCodeRateCase{"Film", 24000, 1001, 24}, TimeCodeRateCase{"Pal", 25, 1, 25},
                                         TimeCodeRateCase{"Ntsc60", 60000, 1001, 60},
                                         TimeCodeRateCase{"ZeroFrameDuration", 30000, 0, std::nullopt},
                                         TimeCodeRateCase{"NegativeFrameDuration", 30000, -1001, std::nullopt},
                                         TimeCodeRateCase{"ZeroScale", 0, 1001, std::nullopt},
                                         TimeCodeRateCase{"NegativeScale", -30000, 1001, std::nullopt},
                                         TimeCodeRateCase{"RateBeyondRange", LLONG_MAX, 1, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoxTimeCodeTest, OnlyANewObjectIsAChangeObserversHear) {
  auto holder = Zell::DCreate<Zell::DObject>();
  auto observer = Zell::DCreate<Zell::DObject>();
  int heard = 0;
  auto first = Zell::DCreate<MoxTimeCode>();
  // Set before the observer is added, so this first assignment is not counted.
  holder->SetObjectForKeyPath("StartTimeCode", first);
  holder->AddObserver(observer, "StartTimeCode", [&] { ++heard; });

  CTimeCode later(25, 1, 25);
  // 90000 frames at 25 per second are 3600 s, a value clearly different from the default.
  later.FromFrames(90000);
  // Changes the value inside the object already held. The holder's property still refers to the
  // same object, so no notification comes, yet reading through the holder shows the new value.
  first->SetTimeCode(later);
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(Zell::DCast<MoxTimeCode>(holder->AsObjectForKeyPath("StartTimeCode"))->GetTimeCode(), later);

  auto second = Zell::DCreate<MoxTimeCode>();
  // Gives the second object an equal value, so the notification can come only from the object
  // being a different one.
  second->SetTimeCode(later);
  holder->SetObjectForKeyPath("StartTimeCode", second);
  EXPECT_EQ(heard, 1);
}

}  // namespace
