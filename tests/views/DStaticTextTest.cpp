// The label: shown text, placeholder, tool tip, truncation, wrapping, fonts and clicks.

#include "views/controls/DStaticText.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/util/DDataController.h"
#include "core/util/DFormatter.h"
#include "views/controls/DSysText.h"
#include "views/fonts/DFont.h"
#include "views/fonts/DFontManager.h"
#include "support/LogCapture.h"
#include "ControlTesting.h"
#include "WindowStandIns.h"
#include "views/view/DStandardViewTypes.h"

namespace {

using namespace Zell;
using tavrel::test::ShownControl;

QColor TextColour(QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

TEST(DStaticTextTest, DisagreeingObjectsShowTheGreyPlaceholderUntilTheyAgree) {
  auto data = DCreate<DDataController>();
  auto a = DCreate<DObject>();
  a->SetStringForKeyPath("Title", "Intro");
  auto b = DCreate<DObject>();
  b->SetStringForKeyPath("Title", "Outro");
  data->AddToSelection(a);
  data->AddToSelection(b);
  ShownControl<DStaticText> label(R"(<StaticText Text="{^Selection.Title}" FontColor="0,0,255"/>)");
  label->SetBindingRoot(data);
  EXPECT_EQ(label->Widget()->text(), "Multiple Values");
  EXPECT_EQ(TextColour(label->Widget()), QColor(178, 178, 178));
  b->SetStringForKeyPath("Title", "Intro");
  EXPECT_EQ(label->Widget()->text(), "Intro");
  EXPECT_EQ(TextColour(label->Widget()), QColor(0, 0, 255));
  // A label never writes back.
  label->text_ = std::string("typed");
  EXPECT_EQ(a->AsStringForKeyPath("Title"), "Intro");
}

TEST(DStaticTextTest, ATextWiderThanTheFrameIsItsOwnToolTip) {
  ShownControl<DStaticText> label(R"(<StaticText Text="A rather long clip name.mov" Tooltip="Clip"/>)");
  EXPECT_EQ(label->Widget()->toolTip(), "Clip");  // it fits the frame it was measured for
  label->frame_ = DRect(10, 10, 30, label->frame_().size.height);
  EXPECT_EQ(label->Widget()->toolTip(), "A rather long clip name.mov");
  label->frame_ = DRect(10, 10, 400, label->frame_().size.height);
  EXPECT_EQ(label->Widget()->toolTip(), "Clip");
  label->tooltip_ = std::string();
  EXPECT_TRUE(label->Widget()->toolTip().isEmpty());
}

TEST(DStaticTextTest, MiddleTruncationCutsTheMiddleAndNeedsNoWidth) {
  const std::string text = "Beginning of a long name and its end";
  ShownControl<DStaticText> label("<StaticText TruncateStyle=\"Middle\" Text=\"" + text + "\"/>", 80.0);
  EXPECT_EQ(label->calculatedMinSize_().width, 0.0);
  EXPECT_GT(label->calculatedMinSize_().height, 0.0);
  const QString shown = label->Widget()->ShownText();
  ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("Beg")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("end")) << shown.toStdString();
  label->frame_ = DRect(0, 0, 1000, 20);
  EXPECT_EQ(label->Widget()->ShownText().toStdString(), text);
}

TEST(DStaticTextTest, WrapBreaksWithinTheMaximumWidthAndFalseTurnsItOff) {
  const std::string text = "one two three four five six seven eight nine ten eleven twelve";
  ShownControl<DStaticText> label("<StaticText Text=\"" + text + "\"/>");
  const DSize line = label->calculatedMinSize_();
  label->maxWidth_ = 100.0;
  label->wrap_ = true;
  EXPECT_TRUE(label->Widget()->wordWrap());
  EXPECT_LE(label->calculatedMinSize_().width, 100.0);
  EXPECT_GE(label->calculatedMinSize_().height, 3 * line.height);
  EXPECT_EQ(label->calculatedMaxSize_().height, label->calculatedMinSize_().height);
  label->wrap_ = false;
  EXPECT_FALSE(label->Widget()->wordWrap());
  EXPECT_EQ(label->calculatedMinSize_().height, line.height);
  // Unbounded, a wrapping label keeps its line whole.
  label->maxWidth_ = DBaseViewXp::kUnbounded;
  label->wrap_ = true;
  EXPECT_EQ(label->calculatedMinSize_(), line);
}

TEST(DStaticTextTest, NamedFontsWinOverTheControlSizeAndUnknownOnesFallBackOnce) {
  tavrel::test::QtApplication();
  DFonts()->ReadFonts(DXml::Create(R"(<Fonts><Font Name="LabelHeading" Family="Control" Size="30"/></Fonts>)"));
  auto label = DCreate<DStaticText>();
  label->Deserialize(DXml::Create(R"(<StaticText Font="LabelHeading" Text="Big"/>)")->ChildByIndex(0));
  EXPECT_DOUBLE_EQ(label->Widget()->font().pointSizeF(), 30 * 72.0 / 96.0);
  label->controlSize_ = std::string("Mini");  // as a template's ancestor hands it down afterwards
  EXPECT_DOUBLE_EQ(label->Widget()->font().pointSizeF(), 30 * 72.0 / 96.0);

  tavrel::test::LogCapture log;
  auto small = DCreate<DStaticText>();
  small->controlSize_ = std::string("Small");
  const QFont smallFont = small->Widget()->font();
  EXPECT_EQ(smallFont.family(), DFont::MessageFontFamily());  // control fonts name no family of their own
  auto first = DCreate<DStaticText>();
  first->controlSize_ = std::string("Small");
  first->font_ = std::string("NoSuchFont");
  auto second = DCreate<DStaticText>();
  second->font_ = std::string("NoSuchFont");
  EXPECT_EQ(first->Widget()->font(), smallFont);
  EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
  EXPECT_TRUE(log.Contains("NoSuchFont"));
}

TEST(DStaticTextTest, AFormatterShowsFromTheNextText) {
  ShownControl<DStaticText> label(R"(<StaticText Text="1500"/>)");
  label->formatter_ = std::string("HumanReadableSize");
  EXPECT_EQ(label->Widget()->text(), "1500");
  label->text_ = std::string("2500");
  EXPECT_EQ(label->Widget()->text(), "2.5 KB");
}

TEST(DStaticTextTest, EachPressFiresClickOnce) {
  ShownControl<DStaticText> label(R"(<StaticText Text="Open"/>)");
  int clicks = 0;
  auto observer = DCreate<DObject>();
  label->click_.AddObserver(observer, [&] { ++clicks; });
  QTest::mouseClick(label->Widget(), Qt::LeftButton);
  QTest::mouseClick(label->Widget(), Qt::RightButton);
  EXPECT_EQ(clicks, 2);
}

TEST(DStaticTextTest, HandsItselfToItsControllerButNeverWritesItsText) {
  tavrel::test::QtApplication();
  DStandardViewTypes::Register();
  auto controller = DCreate<tavrel::test::StandInController>();
  controller->name = std::string("shown");
  auto window = tavrel::test::AttachedWindow(
      R"(<Window><StaticText Name="label" Self="{TheButton}" Text="{Name}"/></Window>)", controller);
  auto label = DCast<DStaticText>(window->FindViewByName("label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(controller->theButton(), label);
  EXPECT_EQ(label->text_(), "shown");
  label->text_ = std::string("typed");
  EXPECT_EQ(controller->name(), "shown");
}

TEST(DStaticTextTest, ATooWideFormattedValueIsItsToolTipAsShown) {
  ShownControl<DStaticText> label(R"(<StaticText Text="2500000" Formatter="HumanReadableSize"/>)");
  label->frame_ = DRect(10, 10, 4, label->frame_().size.height);
  EXPECT_EQ(label->Widget()->toolTip(), "2.5 MB");
}

}  // namespace
