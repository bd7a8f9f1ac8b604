/*
 * Tests subtitle and closed-caption tracks on real files, from their loaded description to
 * converted samples and drawn surfaces. A track makes a converter, a cursor drives it, and the
 * cursor's current sample is what gets rendered. Converters may still be scanning the file when
 * first asked, so samples are polled for. Other tests check that a track depends on its asset for
 * everything it reads from the file, yet keeps the values already loaded once the asset is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/tracks/MoxClosedCaptionTrack.h"
#include "media/tracks/MoxSubtitleCursor.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/graphics/CGraphicsSurfaceDataReference.h"
#include "mox/props/CodeBookProperty.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;

namespace {

// A cursor over the track's converter, set up as the player does it.
MoxSubtitleCursor CursorOver(MoxSubtitleTrack& track) {
  MoxSubtitleCursor cursor;
  cursor.converter = MoxPtr<MoxSubtitleConverter>::FromReturned(track.CreateConverter());
  // A track that cannot make a converter gives a cursor without one, which the tests check before
  // they ask for samples.
  if (!cursor.converter) return cursor;
  const int32_t width = 640, height = 360, channel = 0;
  const uint8_t xds = 0;
  // Each size passed here must match its variable: 4 bytes for the 32-bit integers and 1 for the
  // flag. All properties are set before Begin().
  EXPECT_EQ(cursor.converter->SetProperty(CodeBookProperty::SubtitleBitmapWidth, 4, &width), kOK);
  EXPECT_EQ(cursor.converter->SetProperty(CodeBookProperty::SubtitleBitmapHeight, 4, &height), kOK);
  EXPECT_EQ(cursor.converter->SetProperty(CodeBookProperty::SubtitleCaptionChannel, 4, &channel), kOK);
  EXPECT_EQ(cursor.converter->SetProperty(CodeBookProperty::SubtitleCaptionXDS, 1, &xds), kOK);
  EXPECT_EQ(cursor.converter->Begin(), kOK);
  return cursor;
}

// The sample at seconds, asked again while the converter's scan has not got there (as the player
// does on its next frame), within a time-out.
MoxPtr<CMediaSample> SampleAt(MoxSubtitleCursor& cursor, double seconds) {
  // Times are in ticks of the converter, so 0.5 s at a scale of 600 would be 300. The converter
  // must exist at this point.
  const int64_t time = int64_t(seconds * double(cursor.converter->GetTimeScale()));
  // The steady clock is not affected by changes to the system time, so the limit holds. When it
  // runs out the returned sample is empty.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  MoxPtr<CMediaSample> sample;
  while (!cursor.SampleAt(sample, time) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  return sample;
}

// A sample alone does not mean text: the pause between two subtitles is also a sample, but one
// without a data reference.
bool HasText(const MoxPtr<CMediaSample>& sample) { return sample && sample->HasDataReference(); }

TEST(MoxSubtitleTrack, ConvertersOfSubtitlesAndCaptionsGiveSamplesAndSurfaces) {
  auto movie = LoadFixture("quicktime.mov");
  ASSERT_TRUE(movie.reader);
  MoxSubtitleCursor subtitles = CursorOver(*movie.asset->subtitleTracks()[0]);
  ASSERT_TRUE(subtitles.converter);
  EXPECT_TRUE(HasText(SampleAt(subtitles, 0.5)));  // "Hello" from 0.2 s to 1 s
  MoxPtr<CMediaSampleDataReference> surface;
  ASSERT_TRUE(RenderMoxSubtitleSample(subtitles, surface));
  EXPECT_TRUE(surface->IsType(CGraphicsSurfaceDataReference::kType));
  // Fetching the pause replaces the text sample in the cursor, so the following render has no data
  // to draw, even though a surface was drawn just before.
  MoxPtr<CMediaSample> gap = SampleAt(subtitles, 1.1);
  ASSERT_TRUE(gap);
  EXPECT_FALSE(gap->HasDataReference());
  EXPECT_FALSE(RenderMoxSubtitleSample(subtitles, surface)) << "a gap draws nothing";

  // The video of captions.mov carries no caption data: its captions come from the file's 'c608' track.
  auto captioned = LoadFixture("captions.mov");
  ASSERT_TRUE(captioned.reader);
  auto captions = captioned.asset->videoTrack()->CreateClosedCaptionTrack();
  MoxSubtitleCursor cc = CursorOver(*captions);
  ASSERT_TRUE(cc.converter);
  // The captions have to be timed in the units of their track, or the seconds asked for below
  // would land at the wrong place.
  EXPECT_EQ(cc.converter->GetTimeScale(), captions->timeScale());
  EXPECT_TRUE(HasText(SampleAt(cc, 1.0)));
  EXPECT_FALSE(HasText(SampleAt(cc, 1.9)));
}

TEST(MoxSubtitleTrack, AMovTextTrackLoadsItsDescription) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  ASSERT_EQ(loaded.asset->subtitleTracks().size(), 1u);
  auto track = loaded.asset->subtitleTracks()[0];
  EXPECT_EQ(track->ModelTypeName(), "SubtitleTrack");
  EXPECT_EQ(uint32_t(track->format()), FourCC("tx3g"));
  EXPECT_EQ(track->language(), "en");
  EXPECT_EQ(track->filename(), "quicktime.mov");
  EXPECT_EQ(track->trackLabel(), "");
  ASSERT_GT(track->timeScale(), 0);
  EXPECT_GT(track->duration(), 0);
  // The duration is counted in ticks, and dividing by the time scale gives seconds. The scale is
  // asserted to be positive first.
  EXPECT_DOUBLE_EQ(track->durationSeconds(), double(track->duration()) / double(track->timeScale()));
  ASSERT_TRUE(track->metadataController());
  // The controller must show every metadata entry, with none filtered out or added.
  EXPECT_EQ(track->metadataController()->arrangedObjects().size(), track->metadata().size());
  EXPECT_TRUE(track->SubtitleIndexer());
  EXPECT_TRUE(track->MediaIndexer());
  EXPECT_FALSE(track->HasTimeScale()) << "tick conversions of a subtitle track give 0";
  EXPECT_EQ(track->ToTicks(1000), 0);
}

TEST(MoxSubtitleTrack, DurationSecondsWaitsForATimeScale) {
  auto track = Zell::DCreate<MoxSubtitleTrack>();
  track->duration = 9000;
  // While the time scale is not set the seconds stay 0 and no division takes place. With 600 ticks
  // per second, 9000 ticks are 15 s.
  EXPECT_EQ(track->durationSeconds(), 0.0);
  track->timeScale = 600;
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 15.0);
  EXPECT_FALSE(track->metadataController()) << "no controller before the first metadata";
}

TEST(MoxSubtitleTrack, WithoutAReaderNothingIsMadeOrChanged) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  // Holding the track separately lets it outlive its asset.
  auto track = loaded.asset->subtitleTracks()[0];
  const int64_t duration = track->duration();
  const auto metadata = track->metadata();
  // The reader in loaded still exists. Dropping the asset is what cuts the track off from it.
  loaded.asset.reset();
  EXPECT_FALSE(track->CreateConverter());
  EXPECT_FALSE(track->MediaIndexer());
  EXPECT_FALSE(track->MediaProperties());
  // None of these three calls may clear or replace a value when there is nothing to read from, so
  // the copies taken above must still match.
  track->Reload();
  track->UpdateDuration();
  track->UpdateMetadata();
  EXPECT_EQ(track->duration(), duration);
  EXPECT_EQ(track->metadata(), metadata);
  EXPECT_EQ(uint32_t(track->format()), FourCC("tx3g"));
}

TEST(MoxClosedCaptionTrack, CaptionsOfTheVideoStreamAreC708WithoutMetadata) {
  auto loaded = LoadFixture("captions.mov");
  ASSERT_TRUE(loaded.reader);
  auto video = loaded.asset->videoTrack();
  ASSERT_TRUE(video);
  // The caption track is made from the video track and describes the same medium, so it shares its
  // index, time scale and, once updated, its duration. Only format and metadata are its own:
  // 'c708' and none.
  auto captions = video->CreateClosedCaptionTrack();
  ASSERT_TRUE(captions);
  EXPECT_EQ(captions->ModelTypeName(), "SubtitleTrack");
  EXPECT_EQ(uint32_t(captions->format()), FourCC("c708"));
  EXPECT_TRUE(captions->metadata().empty());
  EXPECT_FALSE(captions->metadataController());
  EXPECT_EQ(captions->TrackIndex(), video->TrackIndex());
  EXPECT_EQ(captions->timeScale(), video->timeScale()) << "the video medium describes the captions";
  EXPECT_EQ(captions->filename(), "captions.mov");
  EXPECT_TRUE(captions->MediaIndexer());
  // The duration is asked for explicitly before it is compared with that of the video.
  captions->UpdateDuration();
  EXPECT_EQ(captions->duration(), video->duration());
}

}  // namespace
