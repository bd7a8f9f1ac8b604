// The texts the inspector shows for the tracks of a real file, read through the keys the tracks
// declare: a formatter that reads a key as the wrong type shows its fallback here.

#include <gtest/gtest.h>

#include "FormatterTestSupport.h"
#include "inspector/formatters/SFormatterAudioFormat.h"
#include "inspector/formatters/SFormatterFramerateFieldOrder.h"
#include "inspector/formatters/SFormatterImageFrameSize.h"
#include "inspector/formatters/SFormatterLanguage.h"
#include "inspector/formatters/SFormatterSampleRate.h"
#include "inspector/formatters/SFormatterShortAudioFormat.h"
#include "inspector/formatters/SFormatterShortLanguage.h"
#include "inspector/formatters/SFormatterShortSubtitleFormat.h"
#include "inspector/formatters/SFormatterSubsampling.h"
#include "inspector/formatters/SFormatterSubtitleFormat.h"
#include "inspector/formatters/SFormatterVideoFormat.h"
#include "media/MediaFixtures.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/base/FourCC.h"
#include "mox/format/VideoFormat.h"

namespace {

using namespace Zell;
using Quillmarsh::Mox::FourCC;
using tavrel::test::Format;
using tavrel::test::LoadFixture;

TEST(LoadedTrackTextsTest, VideoAudioAndSubtitleTracksOfAQuickTimeFile) {
  auto loaded = LoadFixture("quicktime.mov");
  ASSERT_TRUE(loaded.reader);
  const auto& asset = loaded.asset;

  std::shared_ptr<DObject> video = asset->videoTrack();
  ASSERT_TRUE(video);
  // The name is the media library's own (its decoder's long name for H.264).
  EXPECT_EQ(Format<SFormatterVideoFormat>(video, "Format"),
            std::string(Quillmarsh::Mox::VideoFormat::GetName(Quillmarsh::Mox::VideoFormat::H264)) + " - 'avc1'");
  EXPECT_EQ(Format<SFormatterSubsampling>(video, "Subsampling"), "4:2:0");
  EXPECT_EQ(Format<SFormatterImageFrameSize>(video, "VideoSize"), "320 x 240");
  // Through the asset, as the video tab's rate label finds its track.
  EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(asset, ""), "25.00 fps, Progressive");

  std::shared_ptr<DObject> audio = asset->AudioTrackAtIndex(0);
  ASSERT_TRUE(audio);
  EXPECT_EQ(Format<SFormatterAudioFormat>(audio, "Format"), "AAC - 'mp4a'");
  EXPECT_EQ(Format<SFormatterShortAudioFormat>(audio, "Format"), "AAC");
  EXPECT_EQ(Format<SFormatterSampleRate>(audio, "SampleRate"), "48 kHz");
  EXPECT_EQ(Format<SFormatterLanguage>(audio, "Language"), "German (de)");
  EXPECT_EQ(Format<SFormatterShortLanguage>(audio, "Language"), "German");

  ASSERT_FALSE(asset->subtitleTracks().empty());
  std::shared_ptr<DObject> subtitles = asset->subtitleTracks().front();
  EXPECT_EQ(Format<SFormatterSubtitleFormat>(subtitles, "Format"), "3GPP Timed Text");
  EXPECT_EQ(Format<SFormatterShortSubtitleFormat>(subtitles, "Format"), "tx3g");
}

// ISO PCM names its sample size only in its configuration: the track's format name and the audio tab's
// "Format" field, reached through the selection as the window binds it, give the size the file holds.
TEST(LoadedTrackTextsTest, IsoPcmIsShownWithItsSampleSize) {
  for (const auto& [file, name] : {std::pair<const char*, const char*>{"iso-pcm-s24le.mp4", "24-bit Signed Integer"},
                                   {"iso-pcm-f64be.mp4", "64-bit Floating Point"}}) {
    SCOPED_TRACE(file);
    auto loaded = LoadFixture(file);
    ASSERT_TRUE(loaded.reader);
    std::shared_ptr<MoxAudioTrack> audio = loaded.asset->AudioTrackAtIndex(0);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->formatName(), name);
    auto presentation = Zell::DCreate<SPresentation>();
    presentation->asset = loaded.asset;
    presentation->SecondaryAudioChanged({}, false);
    ASSERT_TRUE(presentation->audioTrackController());
    presentation->audioTrackController()->AddToSelection(presentation->audioTracks().front());
    const std::string code = static_cast<uint32_t>(audio->format()) == FourCC("ipcm") ? "'ipcm'" : "'fpcm'";
    EXPECT_EQ(Format<SFormatterAudioFormat>(presentation, "AudioTrackController.Selection.Format"),
              std::string(name) + " - " + code);
  }
}

// Interlaced pictures whose container gives no field order (no 'fiel' box) show the order their
// stream codes them in (mediainfo: H.264 TFF, DV BFF), not Progressive.
TEST(LoadedTrackTextsTest, InterlacedPicturesShowTheirStreamsFieldOrder) {
  for (const auto& [fixture, text] : {std::pair{"seek-h264i.mp4", "25.00 fps, Interlaced (Upper Field First)"},
                                      std::pair{"field-dv-pal.mov", "25.00 fps, Interlaced (Lower Field First)"}}) {
    SCOPED_TRACE(fixture);
    auto loaded = LoadFixture(fixture);
    ASSERT_TRUE(loaded.reader);
    EXPECT_EQ(Format<SFormatterFramerateFieldOrder>(loaded.asset, ""), text);
  }
}

}  // namespace
