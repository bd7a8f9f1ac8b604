#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "MediaFixtures.h"
#include "core/object/DCreate.h"
#include "media/tracks/MoxClosedCaptionTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"

using namespace Quillmarsh::Mox;
using tavrel::test::LoadFixture;

namespace {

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
  EXPECT_DOUBLE_EQ(track->durationSeconds(), double(track->duration()) / double(track->timeScale()));
  ASSERT_TRUE(track->metadataController());
  EXPECT_EQ(track->metadataController()->arrangedObjects().size(), track->metadata().size());
  EXPECT_TRUE(track->SubtitleIndexer());
  EXPECT_TRUE(track->MediaIndexer());
  EXPECT_FALSE(track->HasTimeScale()) << "tick conversions of a subtitle track give 0";
  EXPECT_EQ(track->ToTicks(1000), 0);
}

TEST(MoxSubtitleTrack, DurationSecondsWaitsForATimeScale) {
  auto track = Zell::DCreate<MoxSubtitleTrack>();
  track->duration = 9000;
  EXPECT_EQ(track->durationSeconds(), 0.0);
  track->timeScale = 600;
  EXPECT_DOUBLE_EQ(track->durationSeconds(), 15.0);
  EXPECT_FALSE(track->metadataController()) << "no controller before the first metadata";
}

TEST(MoxSubtitleTrack, WithoutAReaderNothingIsMadeOrChanged) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  auto track = loaded.asset->subtitleTracks()[0];
  const int64_t duration = track->duration();
  const auto metadata = track->metadata();
  loaded.asset.reset();
  EXPECT_FALSE(track->CreateConverter());
  EXPECT_FALSE(track->MediaIndexer());
  EXPECT_FALSE(track->MediaProperties());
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
  captions->UpdateDuration();
  EXPECT_EQ(captions->duration(), video->duration());
}

}  // namespace
