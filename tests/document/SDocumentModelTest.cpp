#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/object/DCreate.h"
#include "document/DocumentTestSupport.h"
#include "document/model/SDocumentModel.h"
#include "mox/base/FourCC.h"

namespace tavrel::test {
namespace {

using Assets = std::vector<std::shared_ptr<MoxAsset>>;

TEST_F(DocumentTest, ModelStartsWithItsDeclaredValues) {
  SDocumentModel& model = Model();
  EXPECT_EQ(model.ModelTypeName(), "Document");
  EXPECT_EQ(model.AsFourForKeyPath("VideoViewMode"), Quillmarsh::Mox::FourCC("boxx"));
  EXPECT_EQ(model.AsDoubleForKeyPath("Volume"), 1.0);
  EXPECT_EQ(model.AsInt32ForKeyPath("ClosedCaptionChannel"), -1);
  EXPECT_TRUE(model.AsBoolForKeyPath("ShowPAR"));
  EXPECT_FALSE(model.AsBoolForKeyPath("ShowGutters"));
  // Without preferences the document gives the time display its defaults.
  EXPECT_EQ(model.AsStringForKeyPath("TimeFormat"), "hmsf");
  EXPECT_TRUE(model.AsBoolForKeyPath("ShowRemainingTime"));

  // Values declared with the property are there from the start, so equal writes notify nothing.
  for (const char* key : {"VideoViewMode", "Volume", "ShowGutters", "ShowPAR", "ClosedCaptionChannel"}) {
    EXPECT_TRUE(model.IsPopulatedForKeyPath(key)) << key;
  }
  for (const char* key : {"Mute", "IsIndexing", "SubtitleTracks", "ShowSubtitleTrack"}) {
    EXPECT_FALSE(model.IsPopulatedForKeyPath(key)) << key;
  }
  NotificationCounter volume(model, "Volume");
  model.volume = 1.0;
  EXPECT_EQ(volume.count, 0);

  EXPECT_TRUE(model.secondaryAudioController());
  EXPECT_TRUE(model.secondarySubtitleController());
  EXPECT_FALSE(model.subtitleTrackController()) << "made when the subtitle list is first set";
  EXPECT_TRUE(document->modelContext());
  EXPECT_TRUE(document->chaptersController());
  EXPECT_EQ(document->AsFourForKeyPath("EditMode"), Quillmarsh::Mox::FourCC("insp"));
}

TEST_F(DocumentTest, EqualAssetListKeepsItsControllerAndANewOneReplacesIt) {
  SDocumentModel& model = Model();
  auto first = Zell::DCreate<MoxAsset>();
  auto second = Zell::DCreate<MoxAsset>();
  model.secondaryAudio = Assets{first, second};
  const auto controller = model.secondaryAudioController();
  EXPECT_EQ(controller->arrangedObjects(), (Zell::DObjectVector{first, second}));

  NotificationCounter changes(model, "SecondaryAudio");
  model.secondaryAudio = Assets{first, second};
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(model.secondaryAudioController(), controller);

  model.secondaryAudio = Assets{second, first};
  EXPECT_EQ(changes.count, 1);
  ASSERT_NE(model.secondaryAudioController(), controller);
  EXPECT_EQ(model.secondaryAudioController()->arrangedObjects(), (Zell::DObjectVector{second, first}));
  EXPECT_EQ(controller->arrangedObjects(), (Zell::DObjectVector{first, second}))
      << "the old one is dropped, not emptied";
}

TEST_F(DocumentTest, EachListHasItsOwnMirror) {
  SDocumentModel& model = Model();
  auto asset = Zell::DCreate<MoxAsset>();
  auto track = Zell::DCreate<MoxSubtitleTrack>();
  const auto audioController = model.secondaryAudioController();
  model.secondarySubtitles = Assets{asset};
  model.subtitleTracks = std::vector<std::shared_ptr<MoxSubtitleTrack>>{track};
  EXPECT_EQ(model.secondarySubtitleController()->arrangedObjects(), (Zell::DObjectVector{asset}));
  ASSERT_TRUE(model.subtitleTrackController());
  EXPECT_EQ(model.subtitleTrackController()->arrangedObjects(), (Zell::DObjectVector{track}));
  EXPECT_EQ(model.secondaryAudioController(), audioController);
}

TEST_F(DocumentTest, ChaptersControllerMirrorsTheChapters) {
  auto first = Zell::DCreate<SChapter>();
  auto second = Zell::DCreate<SChapter>();
  document->chapters = std::vector<std::shared_ptr<SChapter>>{second, first};
  EXPECT_EQ(document->chaptersController()->arrangedObjects(), (Zell::DObjectVector{second, first}));
  document->chapters = std::vector<std::shared_ptr<SChapter>>{};
  EXPECT_TRUE(document->chaptersController()->arrangedObjects().empty());
}

}  // namespace
}  // namespace tavrel::test
