/*
 * Checks how an XML element becomes a set of pictures, one for each state, and how attributes of
 * the set are handed down to pictures that do not state their own. Tests that only need markup go
 * through SetFrom, which parses the text and passes its first element to the factory. Where a
 * bitmap or a list file has to exist, a ResourceFolders object is created first and the file is
 * written into it. The last test takes the other way in, through the application's resources,
 * where the creator must be installed before the list is loaded.
 */
#include "views/images/DImageSet.h"

#include <gtest/gtest.h>

#include <QColor>

#include <string>

#include "app/resources/DAppResources.h"
#include "core/xml/DXml.h"
#include "ResourceFolders.h"

namespace {

using namespace Zell;
using tavrel::test::ResourceFolders;

// Without a document the factory gets a null element. It still has to return a set, since
// SetFrom("") is dereferenced below and expected to have size zero.
std::shared_ptr<DImageSet> SetFrom(const std::string& text) {
  auto document = DXml::Create(text);
  return DImageSet::CreateFromXml(document ? document->ChildByIndex(0) : nullptr);
}

TEST(DImageSet, EachStateElementBecomesThePictureOfItsState) {
  auto set = SetFrom(R"(<Set Name="Play" FixedWidth="true" NineGrid="4,0,4,0">
      <Up File="play"/><Pushed File="play_pushed" NineGrid="1,0,1,0"/><Down File="play_down"/>
      <Over File="play_over"/><DownOver File="play_downover"/><Disabled File="play_disabled" Alpha="0.5"/>
      <Up File="second_up"/><Other File="ignored"/></Set>)");
  EXPECT_EQ(set->name_(), "Play");
  EXPECT_TRUE(set->fixedWidth_());
  EXPECT_EQ(set->nineGrid_(), DThickness(4, 0, 4, 0));
  // The position in this array is the state number, so the order is part of what is tested: 0 is
  // Up and 5 is Disabled.
  const char* files[] = {"play", "play_pushed", "play_down", "play_over", "play_downover", "play_disabled"};
  for (int state = 0; state < 6; ++state) {
    auto image = set->ImageForState(state);
    ASSERT_NE(image, nullptr) << state;
    EXPECT_EQ(image->file_(), files[state]);  // only the first "Up" counts
  }
  EXPECT_EQ(set->ImageForState(0)->nineGrid_(), DThickness(4, 0, 4, 0));
  EXPECT_EQ(set->ImageForState(1)->nineGrid_(), DThickness(1, 0, 1, 0));  // its own wins
  EXPECT_EQ(set->ImageForState(5)->alpha_(), 0.5);
  // Numbers outside 0 to 5 fall back to the Up picture.
  EXPECT_EQ(set->ImageForState(7), set->up_());
  EXPECT_EQ(set->ImageForState(-1), set->up_());
  // State elements are used up as pictures; neither they nor the second Up or the unknown element
  // are kept as child objects.
  EXPECT_TRUE(set->ChildObjects().empty());
}

TEST(DImageSet, BooleansCopiedToThePicturesReadAsTheSetReadsThem) {
  struct Row {
    const char* text;
    bool expected;
  };
  // The Up element states nothing itself, so its values come from the set. Spellings such as "yes"
  // and "1" must mean the same after the copy as before it.
  for (const Row& row :
       {Row{"true", true}, Row{"1", true}, Row{"yes", true}, Row{"false", false}, Row{"0", false}, Row{"", false}}) {
    const std::string text = row.text;
    auto set = SetFrom("<Set FixedWidth=\"" + text + "\" FixedHeight=\"" + text + "\" Proportional=\"" + text +
                       "\"><Up/></Set>");
    auto up = set->up_();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(set->fixedWidth_(), row.expected) << text;
    EXPECT_EQ(up->fixedWidth_(), row.expected) << text;
    EXPECT_EQ(up->fixedHeight_(), row.expected) << text;
    EXPECT_EQ(up->proportional_(), row.expected) << text;
  }
}

// The set keeps 18.9 as given, while the sizes cut it to 18 rather than rounding to 19. Over has
// its own width of 30 and takes only the height from the set.
TEST(DImageSet, TheSetsWidthAndHeightSizeItsPicturesAsWholeNumbers) {
  auto set = SetFrom(R"(<Set Width="24" Height="18.9"><Up File="x"/><Over File="y" Width="30"/></Set>)");
  EXPECT_EQ(set->height_(), 18.9);
  EXPECT_EQ(set->ImageForState(0)->Size(), DSize(24, 18));  // before any bitmap exists
  EXPECT_EQ(set->ImageForState(3)->Size(), DSize(30, 18));
  EXPECT_EQ(set->Size(), DSize(24, 18));
}

// The grid must stay unset on the picture, which is different from being set to zeros.
TEST(DImageSet, AnEmptyNineGridIsNotCopied) {
  auto set = SetFrom(R"(<Set NineGrid="0,0,0,0"><Up File="x"/></Set>)");
  EXPECT_FALSE(set->up_()->nineGrid_.Populated());
}

TEST(DImageSet, TheSizeIsThatOfTheFirstPictureThereIs) {
  ResourceFolders folders;
  folders.WritePng("only_disabled.png", 14, 6, Qt::gray);
  auto set = SetFrom(R"(<Set><Disabled File="only_disabled"/></Set>)");
  EXPECT_EQ(set->ImageForState(0), nullptr);
  // Asking for the missing state must not have created a picture.
  EXPECT_FALSE(set->up_.Populated());
  EXPECT_EQ(set->Size(), DSize(14, 6));
  EXPECT_EQ(SetFrom("<Set/>")->Size(), DSize());
  EXPECT_EQ(SetFrom("")->Size(), DSize());
}

TEST(DImageSet, TheRegistryMakesImageSetsOnceInstalled) {
  ResourceFolders folders;
  folders.Write("xml/test_sets.xml", R"(<ImageSetList>
      <ImageSet Name="Stop"><Up File="stop"/></ImageSet>
      <ImageSet Name="Stop"><Up File="stop_later"/></ImageSet></ImageSetList>)");
  DImageSet::InstallInResources();
  DAppRes()->LoadImageSets("test_sets.xml");
  // The creator is static, so it is removed again to keep it out of other tests. The lookup below
  // still finds the set.
  DAppResources::SetImageSetCreator(nullptr);
  auto set = DCast<DImageSet>(DAppRes()->FindImageSetByName("Stop"));
  ASSERT_NE(set, nullptr);
  // Of two sets with one name the later wins, unlike two Up elements within a set, where the first
  // counts.
  EXPECT_EQ(set->up_()->file_(), "stop_later");
}

}  // namespace
