// The entries of the video tab's pop-up menus: the frame-size, aspect-ratio and pixel-aspect-ratio
// presets, the ratio menu with its "Other" entry, and the ProRes flavours, also as the pop-up
// widget shows them.

#include "inspector/controller/SInspectorController.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>

#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "inspector/presets/PopupEntries.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"
#include "views/controls/DSysPopup.h"

namespace {

// Checks menu entries as key-value objects, read by key paths such as "Title", "Tag", "Size",
// "Ratio" and "Enabled". The plain tests let the static preset functions and entry builders fill a
// local list and then compare titles, values and order, often by fixed position. The fixture tests
// attach an inspector, give its presentation a video track and read back what the pop-ups hold
// after BuildRatioMenu or a change of ratio type. Separators are ordinary entries titled "---", so
// they take up positions and count towards list sizes.
std::string Title(const std::shared_ptr<Zell::DObject>& entry) { return entry->AsStringForKeyPath("Title"); }
bool IsSeparator(const std::shared_ptr<Zell::DObject>& entry) { return Title(entry) == "---"; }
// An entry without "Enabled" is enabled, as the pop-up reads it.
bool IsEnabled(const std::shared_ptr<Zell::DObject>& entry) {
  return !entry->IsPopulatedForKeyPath("Enabled") || entry->AsBoolForKeyPath("Enabled");
}

TEST(PresetsTest, TwentyNineFrameSizesInThreeGroups) {
  Zell::DObjectVector list;
  SInspectorController::FrameSizePresets(list);
  std::vector<size_t> separators;
  std::vector<std::shared_ptr<Zell::DObject>> sizes;
  for (size_t n = 0; n < list.size(); ++n) {
    if (IsSeparator(list[n]))
      separators.push_back(n);
    else
      sizes.push_back(list[n]);
  }
  // The positions count the separators themselves: entries 0 to 6, 8 to 16 and 18 to 30 make
  // groups of 7, 9 and 13, which gives the 29 sizes checked next.
  EXPECT_EQ(separators, (std::vector<size_t>{7, 17}));
  ASSERT_EQ(sizes.size(), 29u);
  EXPECT_EQ(Title(sizes.front()), "iPod Nano");
  EXPECT_EQ(sizes.front()->AsSizeForKeyPath("Size"), Zell::DSize(432, 240));
  EXPECT_EQ(Title(sizes.back()), "WQXGA");
  EXPECT_EQ(sizes.back()->AsSizeForKeyPath("Size"), Zell::DSize(2560, 1600));
  // Looks a size up by its exact title and returns the first match. An unknown name is reported as
  // a failure but doesn't end the test, so the default size returned then usually fails the
  // caller's comparison as well.
  const auto size = [&](const std::string& name) {
    for (const auto& entry : sizes)
      if (Title(entry) == name) return entry->AsSizeForKeyPath("Size");
    ADD_FAILURE() << name;
    return Zell::DSize();
  };
  for (const char* name : {"iPad 2", "iPad mini", "XGA"}) EXPECT_EQ(size(name), Zell::DSize(1024, 768)) << name;
  for (const char* name : {"iPad (Retina)", "QXGA"}) EXPECT_EQ(size(name), Zell::DSize(2048, 1536)) << name;
  EXPECT_EQ(size("NTSC with VBI & HBI"), Zell::DSize(720, 486));
  EXPECT_EQ(size("HDTV 1080"), Zell::DSize(1920, 1080));
  // Sizes carry no ratio of their own.
  EXPECT_FALSE(sizes.front()->IsPopulatedForKeyPath("Ratio"));
}

TEST(PresetsTest, AspectRatiosUnderDisabledHeadingsAndFilmRatiosWithoutSize) {
  Zell::DObjectVector list;
  SInspectorController::AspectRatioPresets(list);
  std::vector<std::string> titles;
  for (const auto& entry : list) titles.push_back(Title(entry));
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Computer", "5:4", "16:10", "---", "SDTV", "4:3", "---", "HDTV & UHDTV", "16:9",
                                      "---", "2K & 4K", "256:135", "---", "Film", "1.85", "2.35", "2.40"}));
  for (const auto& entry : list) {
    const std::string title = Title(entry);
    SCOPED_TRACE(title);
    // Headings are told apart by their text alone: "16:9" has a colon and "1.85" a point, while
    // "HDTV & UHDTV" has neither. A new heading with either character would be taken for a ratio
    // here. Separators aren't headings, so they're expected to be enabled.
    const bool heading = title.find(':') == std::string::npos && title.find('.') == std::string::npos && title != "---";
    EXPECT_EQ(IsEnabled(entry), !heading);
    if (heading) {
      EXPECT_EQ(entry->AsStringForKeyPath("Tag"), title);
    }
  }
  // Position 8 follows from the title list above: three Computer entries, a separator, two SDTV
  // entries, a separator and the HDTV heading fill 0 to 7.
  const auto& sixteenNine = list[8];
  EXPECT_EQ(sixteenNine->AsStringForKeyPath("Tag"), "16:9");
  EXPECT_DOUBLE_EQ(sixteenNine->AsDoubleForKeyPath("Ratio"), 16.0 / 9.0);
  EXPECT_EQ(sixteenNine->AsSizeForKeyPath("Size"), Zell::DSize(16, 9));
  // The film ratios start at 14, just after the "Film" heading at 13. They're plain decimals with
  // no width and height pair, so their tag is the decimal title.
  for (size_t n = 14; n < list.size(); ++n) {
    EXPECT_FALSE(list[n]->IsPopulatedForKeyPath("Size")) << Title(list[n]);
    EXPECT_EQ(list[n]->AsStringForKeyPath("Tag"), Title(list[n]));
  }
  EXPECT_DOUBLE_EQ(list[16]->AsDoubleForKeyPath("Ratio"), 2.40);
}

TEST(PresetsTest, PixelAspectRatiosInTheirOrder) {
  // The comparison is by position, so order matters as well as content. The ratio menu's test
  // expects these same ten pairs as "width:height" titles, so a new preset has to be added in both
  // places.
  EXPECT_EQ(SInspectorController::PixelAspectRatioPresets(),
            (std::vector<Zell::DSize>{
                {1, 1}, {4, 3}, {8, 9}, {10, 11}, {12, 11}, {16, 11}, {16, 15}, {32, 27}, {40, 33}, {64, 45}}));
}

TEST(PresetsTest, EntryBuildersSetTheirKeys) {
  Zell::DObjectVector list;
  AddTitleItem(list, "Current", "", true);
  AddTitleItem(list, "Other", "tag", false);
  // The two overloads differ in what they're given: a size is titled as a pair, a bare number as a
  // decimal.
  AddRatioItem(list, Zell::DSize(1.5, 1));
  AddRatioItem(list, 1.0 / 3.0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0]->AsStringForKeyPath("Tag"), "Current");  // the title when no tag is given
  EXPECT_TRUE(IsEnabled(list[0]));
  EXPECT_EQ(list[1]->AsStringForKeyPath("Tag"), "tag");
  EXPECT_FALSE(IsEnabled(list[1]));
  EXPECT_EQ(Title(list[2]), "1.5:1");
  // Only the title is rounded to two decimals. The "Ratio" value keeps full precision, as the next
  // check shows.
  EXPECT_EQ(Title(list[3]), "0.33");
  EXPECT_DOUBLE_EQ(list[3]->AsDoubleForKeyPath("Ratio"), 1.0 / 3.0);
  // Unlike AddTitleItem, which falls back to the title, MakeMenuItem keeps an empty tag empty.
  auto item = MakeMenuItem("Apple ProRes 4444", "", false);
  EXPECT_EQ(item->AsStringForKeyPath("Tag"), "");
}

// The menus that need the inspector's pop-ups and a video track.
class PresetMenusTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::InspectorApplication();
    inspector_ = tavrel::test::AttachedInspector(tavrel::test::NamedViewsTemplate());
    auto presentation = Zell::DCreate<SPresentation>();
    // BuildRatioMenu leaves the menu alone when the asset has no video track, so the fixture has
    // to supply one.
    presentation->asset()->videoTrack = Zell::DCreate<MoxVideoTrack>();
    inspector_->presentation_ = presentation;
    popup_ = inspector_->aspectRatioPopup_();
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use popup_
    // without checking it. TearDown still runs.
    ASSERT_NE(popup_, nullptr);
  }
  void TearDown() override { inspector_->TryToClose(); }

  // Reads the content anew at each call, so a call after a rebuild sees the new entries.
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (const auto& entry : popup_->content_()) titles.push_back(Title(entry));
    return titles;
  }

  std::shared_ptr<SInspectorController> inspector_;
  std::shared_ptr<Zell::DPopup> popup_;
};

TEST_F(PresetMenusTest, TheRatioMenuListsPixelOrDisplayRatiosAndTheCurrentOneLast) {
  // With 0.0 there is no current ratio to add, so only the ten presets appear.
  inspector_->BuildRatioMenu(0.0);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"1:1", "4:3", "8:9", "10:11", "12:11", "16:11", "16:15", "32:27",
                                                "40:33", "64:45"}));
  inspector_->BuildRatioMenu(1.5);
  auto content = popup_->content_();
  // Ten presets, a separator and the "Other" entry make 12. The menu is replaced and not appended
  // to, or the ten entries of the first build would still be there.
  ASSERT_EQ(content.size(), 12u);
  EXPECT_TRUE(IsSeparator(content[10]));
  const auto& other = content[11];
  EXPECT_EQ(Title(other), "Other (1.50)");
  EXPECT_EQ(other->AsStringForKeyPath("Tag"), "Other (1.50)");
  EXPECT_FALSE(IsEnabled(other));
  EXPECT_DOUBLE_EQ(other->AsDoubleForKeyPath("Ratio"), 1.5);
  // The bare ratio is also stored as a size with height 1, so 1.5 becomes 1.5 by 1.
  EXPECT_EQ(other->AsSizeForKeyPath("Size"), Zell::DSize(1.5, 1.0));
  // Shown greyed out by the widget, after a separator.
  auto* box = popup_->Widget();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 12);
  // The enabled state of a single row is held by the item model, so the test has to reach it
  // through the cast, which gives null for another model type.
  auto* model = qobject_cast<QStandardItemModel*>(box->model());
  ASSERT_NE(model, nullptr);
  EXPECT_FALSE(model->item(11)->isEnabled());
  EXPECT_TRUE(model->item(9)->isEnabled());

  // Another type of ratio rebuilds the menu with the display ratios.
  inspector_->pixelAspectRatioType_ = std::string("dar");
  // No build is called between the assignment and this check, so setting the type is enough to
  // refill the menu. The last title also shows that the earlier "Other (1.50)" entry is gone.
  EXPECT_EQ(Titles().front(), "Computer");
  EXPECT_EQ(Titles().back(), "2.40");
  inspector_->BuildRatioMenu(0.0);
  EXPECT_EQ(Titles().back(), "2.40");
}

TEST_F(PresetMenusTest, WithoutAVideoTrackOrAPopupTheRatioMenuStaysAsItIs) {
  const auto before = popup_->content_();
  inspector_->presentation_()->asset()->videoTrack = std::shared_ptr<MoxVideoTrack>();
  // The earlier test shows that 1.5 adds an "Other" entry, so a build that went ahead here would
  // visibly change the content.
  inspector_->BuildRatioMenu(1.5);
  EXPECT_EQ(popup_->content_(), before);
  inspector_->aspectRatioPopup_ = std::shared_ptr<Zell::DPopup>();
  // The track is put back so that the missing pop-up is the only thing left to stop the build. The
  // fixture's popup_ still holds the detached pop-up, whose content can therefore be compared.
  inspector_->presentation_()->asset()->videoTrack = Zell::DCreate<MoxVideoTrack>();
  inspector_->BuildRatioMenu(1.5);  // nothing to fill
  EXPECT_EQ(popup_->content_(), before);
}

TEST_F(PresetMenusTest, TheProResMenuHasFiveFlavoursAndOneSeparatorWithOnlyHqEnabled) {
  auto popup = inspector_->proResPopup_();
  ASSERT_NE(popup, nullptr);
  const auto content = popup->content_();
  std::vector<std::string> titles, tags, enabled;
  for (const auto& entry : content) {
    titles.push_back(Title(entry));
    tags.push_back(entry->AsStringForKeyPath("Tag"));
    // An entry without "Enabled" counts as enabled, so separators are left out explicitly to keep
    // them from showing up among the selectable flavours.
    if (IsEnabled(entry) && !IsSeparator(entry)) enabled.push_back(Title(entry));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Apple ProRes 422 (Proxy)", "Apple ProRes 422 (LT)", "Apple ProRes 422",
                                              "Apple ProRes 422 (HQ)", "---", "Apple ProRes 4444"}));
  // Tags line up with the titles by position: the empty one at 4 belongs to the separator, and
  // "apch" at 3 to the HQ flavour.
  EXPECT_EQ(tags, (std::vector<std::string>{"apco", "apcs", "apcn", "apch", "", "ap4h"}));
  EXPECT_EQ(enabled, std::vector<std::string>{"Apple ProRes 422 (HQ)"});
  // The one enabled flavour is the one a new compressor starts with.
  EXPECT_EQ(Zell::types::convert<std::string>(MoxProResCompressor::kInitialFormat), "apch");
}

}  // namespace
