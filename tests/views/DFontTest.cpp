/*
 * Checks how fonts are sized, read and looked up. Sizes derive from a message font that the
 * fixture replaces with a known one. A manager hands out shared control fonts and a default font,
 * and keeps a list of named fonts filled from XML text or resources. Single fonts turn size, style
 * and family texts into numbers, flags and a platform family. The message font is process-wide, so
 * it has to be set before the fonts that depend on it are made, and reset afterwards.
 */
#include "views/fonts/DFontManager.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>

#include <string>

#include "app/application/DApp.h"
#include "core/xml/DXml.h"
#include "ResourceFolders.h"

namespace {

using namespace Zell;

// Every test sees a message font of 12 units in the family "Message Sans".
class DFontTest : public testing::Test {
 protected:
  void SetUp() override { DFont::SetMessageFont("Message Sans", 12.0); }
  // An empty family with size 0 withdraws the replacement, so later tests see the application's
  // own font again.
  void TearDown() override { DFont::SetMessageFont(QString(), 0.0); }

  // The fonts are wrapped in the Fonts root element that ReadFonts requires.
  std::shared_ptr<DFontManager> ManagerWith(const std::string& fonts) {
    auto manager = DCreate<DFontManager>();
    EXPECT_TRUE(manager->ReadFonts(DXml::Create("<Fonts>" + fonts + "</Fonts>")));
    return manager;
  }
};

// Small is 0.9 and Mini 0.8 of the message size, but they round in different directions: 10.8 goes
// up to 11 and 9.6 down to 9. Asking twice for one size gives the same object.
TEST_F(DFontTest, ControlFontsAreSizedFromTheMessageFontAndShared) {
  auto manager = DCreate<DFontManager>();
  EXPECT_EQ(manager->ControlFont(DControlSize::Normal)->size_(), 12.0);
  EXPECT_EQ(manager->ControlFont(DControlSize::Small)->size_(), 11.0);  // 10.8 rounded up
  EXPECT_EQ(manager->ControlFont(DControlSize::Mini)->size_(), 9.0);    // 9.6 rounded down
  EXPECT_EQ(manager->ControlFont(DControlSize::Small), manager->ControlFont(DControlSize::Small));
  EXPECT_EQ(manager->ControlFont(DControlSize::Normal)->family_(), "");

  // A change to a control font reaches every later user.
  manager->ControlFont(DControlSize::Mini)->size_ = 7.0;
  EXPECT_EQ(manager->ControlFont(DControlSize::Mini)->size_(), 7.0);
  // The default font is an object of its own, so changes to the control fonts don't reach it.
  EXPECT_NE(manager->DefaultFont(), manager->ControlFont(DControlSize::Normal));
  EXPECT_EQ(manager->DefaultFont()->size_(), 12.0);
}

// 10 times 0.9 and 15 times 0.8 are whole numbers, but floating point may land a hair beside them.
// Plain rounding up or down could then give 10 or 11 in place of 9 and 12.
TEST_F(DFontTest, WholeProductsAreNotRoundedAStepAway) {
  DFont::SetMessageFont(QString(), 10.0);
  auto manager = DCreate<DFontManager>();
  EXPECT_EQ(manager->ControlFont(DControlSize::Small)->size_(), 9.0);
  DFont::SetMessageFont(QString(), 15.0);
  // A new manager is made here because the first one keeps the fonts it has already handed out.
  EXPECT_EQ(DCreate<DFontManager>()->ControlFont(DControlSize::Mini)->size_(), 12.0);
}

TEST_F(DFontTest, AControlSizeOutsideTheThreeIsANormalFontOfTheMessageSize) {
  auto manager = DCreate<DFontManager>();
  auto odd = manager->ControlFont(static_cast<DControlSize>(7));
  EXPECT_EQ(odd, manager->ControlFont(DControlSize::Normal));
  EXPECT_EQ(odd->size_(), 12.0);
}

// The element's own name doesn't matter, as <Other> is read too, and the comment is skipped. The
// second "Title" replaces the first, and an element without a name is stored under the empty one.
TEST_F(DFontTest, TheFontListRegistersEachElementByNameAndTheLaterWins) {
  auto manager = ManagerWith(R"(<Font Name="Title" Family="Serif" Size="20" Style="Bold"/>
      <!-- a comment --><Other Name="Small" ControlSize="Small"/>
      <Font Name="Title" Family="Later" Size="14"/><Font Family="Unnamed"/>)");
  auto title = manager->FontByName("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->family_(), "Later");
  EXPECT_EQ(title->size_(), 14.0);
  // A listed font keeps the exact product, unlike the control font of the same size, which is
  // rounded to 11.
  EXPECT_DOUBLE_EQ(manager->FontByName("Small")->size_(), 10.8);  // unrounded
  ASSERT_NE(manager->FontByName(""), nullptr);
  EXPECT_EQ(manager->FontByName("")->family_(), "Unnamed");
  EXPECT_EQ(manager->FontByName("Missing"), nullptr);
}

// Size and ControlSize both set the size, so the later attribute wins. A ends with Mini, 12 times
// 0.8 = 9.6, and B with the 14 that follows its Mini.
TEST_F(DFontTest, AttributesApplyInDocumentOrder) {
  auto manager =
      ManagerWith(R"(<Font Name="A" Size="14" ControlSize="Mini"/><Font Name="B" ControlSize="Mini" Size="14"/>)");
  EXPECT_EQ(manager->FontByName("A")->size_(), 12.0 * 0.8);
  EXPECT_EQ(manager->FontByName("B")->size_(), 14.0);
}

// "S", "s" and "1" lead to Small, "M" and "2" to Mini; the two other texts give the full message
// size.
TEST_F(DFontTest, ControlSizeTextsReadByTheirFirstCharacter) {
  struct Row {
    const char* text;
    double size;
  };
  for (const Row& row : {Row{"Small", 12.0 * 0.9}, Row{"small", 12.0 * 0.9}, Row{"1", 12.0 * 0.9},
                         Row{"Mini", 12.0 * 0.8}, Row{"2", 12.0 * 0.8}, Row{"Normal", 12.0}, Row{"x", 12.0}}) {
    auto font = DCreate<DFont>();
    font->controlSize_ = row.text;
    EXPECT_EQ(font->size_(), row.size) << row.text;
  }
}

// Bold is 1 and italic 2, added together when both occur. Part of a word can be enough: "Semibold"
// counts as bold and "bi" gives 3, while "Medium" sets nothing.
TEST_F(DFontTest, StyleTextsGiveTheFlagsTheirWordsName) {
  struct Row {
    const char* style;
    int flags;
  };
  for (const Row& row : {Row{"Bold", 1}, Row{"Italic", 2}, Row{"BoldItalic", 3}, Row{"Bold Italic", 3},
                         Row{"Semibold", 1}, Row{"Medium", 0}, Row{"Light Oblique", 2}, Row{"B", 1}, Row{"bi", 3},
                         Row{"I", 2}, Row{"Regular", 0}, Row{"", 0}}) {
    auto font = DCreate<DFont>();
    font->style_ = "Italic";  // so that every row is a change
    font->style_ = row.style;
    EXPECT_EQ(font->styleFlags_(), row.flags) << row.style;
  }
}

// The special name is case-sensitive: "Control" stands for the message font's family, "control" is
// taken as an ordinary family name. Names are read as UTF-8, so accented letters survive.
TEST_F(DFontTest, TheControlFamilyIsTheMessageFontsAndOtherNamesAreFamilies) {
  auto font = DCreate<DFont>();
  font->family_ = "Control";
  EXPECT_EQ(font->PlatformFontFamily(), "Message Sans");
  font->family_ = "control";
  EXPECT_EQ(font->PlatformFontFamily(), "control");
  font->family_ = "Dëja Vu";
  EXPECT_EQ(font->PlatformFontFamily(), QString::fromUtf8("Dëja Vu"));
}

TEST_F(DFontTest, WithoutAReplacementTheMessageFontIsQtsApplicationFont) {
  DApp();  // the Qt application
  DFont::SetMessageFont(QString(), 0.0);
  const QFont font = QGuiApplication::font();
  EXPECT_EQ(DFont::MessageFontFamily(), font.family());
  // Qt gives a pixel size of -1 for a font that was set in points. The points are then converted
  // from 72 to 96 per inch, so 9 points become 12.
  const double expected = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 4.0 / 3.0;
  EXPECT_DOUBLE_EQ(DFont::MessageFontSize(), expected);
  EXPECT_GT(DFont::MessageFontSize(), 0.0);
}

// A null document, another root element and empty text are all refused, and the font inside the
// wrong root is not registered.
TEST_F(DFontTest, DocumentsWithoutAFontListRegisterNothing) {
  auto manager = DCreate<DFontManager>();
  EXPECT_FALSE(manager->ReadFonts(nullptr));
  EXPECT_FALSE(manager->ReadFonts(DXml::Create("<Other><Font Name=\"A\"/></Other>")));
  EXPECT_FALSE(manager->ReadFonts(DXml::Create("")));
  EXPECT_EQ(manager->FontByName("A"), nullptr);
}

// Two files are loaded one after the other, and both fonts can be found, so the second load
// doesn't clear the first. The missing file comes last to show that a failed load leaves the list
// as it was.
TEST_F(DFontTest, TheFontListResourceLoadsThroughTheRegistryAndAddsToEarlierOnes) {
  // Created before any loading, as the files written here are the ones the manager has to find by
  // name.
  tavrel::test::ResourceFolders folders;
  folders.Write("xml/test_fonts.xml", R"(<?xml version="1.0"?><Fonts><Font Name="Heading" Size="16"/></Fonts>)");
  folders.Write("xml/test_more_fonts.xml", R"(<Fonts><Font Name="Body" Size="11"/></Fonts>)");
  auto manager = DCreate<DFontManager>();
  manager->LoadFromResource("test_fonts.xml");
  manager->LoadFromResource("test_more_fonts.xml");
  manager->LoadFromResource("missing_fonts.xml");
  ASSERT_NE(manager->FontByName("Heading"), nullptr);
  EXPECT_EQ(manager->FontByName("Heading")->size_(), 16.0);
  EXPECT_EQ(manager->FontByName("Body")->size_(), 11.0);
}

TEST(DFonts, IsOneManagerForTheProcess) {
  auto manager = DFonts();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(DFonts(), manager);
}

}  // namespace
