// The path control: the levels of a path, a choice that reports the level's full path, and the
// face that goes back to the file name.

#include "views/controls/DPathControl.h"

#include <gtest/gtest.h>

#include "views/controls/DSysPathPopup.h"
#include "ControlTesting.h"

namespace {

using namespace Zell;
using tavrel::test::CommandRecorder;
using tavrel::test::ShownControl;

std::vector<std::string> Rows(QComboBox* box) {
  std::vector<std::string> rows;
  for (int i = 0; i < box->count(); ++i) rows.push_back(box->itemText(i).toStdString());
  return rows;
}

TEST(DPathControlTest, ChoosingAFolderReportsItsFullPathAndSendsTheCommand) {
  CommandRecorder recorder("cmd_test_path");
  ShownControl<DPathControl> control(R"(<PathControl Path="/a/b/c.mov" Command="cmd_test_path"/>)");
  DSysPathPopup* box = control->Widget();
  EXPECT_EQ(Rows(box), (std::vector<std::string>{"c.mov", "b", "a"}));
  EXPECT_EQ(control->Levels(), (std::vector<std::string>{"/a/b/c.mov", "/a/b", "/a"}));
  EXPECT_EQ(box->currentText(), "c.mov");

  std::vector<std::string> events;
  auto observer = DCreate<DObject>();
  control->click_.AddObserver(observer, [&] {
    events.push_back("click " + control->clickPath_() + ", commands " + std::to_string(recorder.senders.size()));
  });
  emit box->activated(1);
  EXPECT_EQ(control->clickPath_(), "/a/b");
  EXPECT_EQ(events, (std::vector<std::string>{"click /a/b, commands 0"}));
  ASSERT_EQ(recorder.senders.size(), 1u);
  EXPECT_EQ(recorder.senders[0], control.Control());
  EXPECT_EQ(box->currentIndex(), 0);  // the face shows the file name again

  emit box->activated(0);  // the row already shown counts too
  EXPECT_EQ(control->clickPath_(), "/a/b/c.mov");
  EXPECT_EQ(recorder.senders.size(), 2u);
}

TEST(DPathControlTest, WalkingUpEndsAtTheTopAndAtARelativeName) {
  EXPECT_EQ(DPathControlXp::PathLevels("/a"), (std::vector<std::string>{"/a"}));
  EXPECT_EQ(DPathControlXp::PathLevels("x/y"), (std::vector<std::string>{"x/y", "x"}));
  EXPECT_TRUE(DPathControlXp::PathLevels("/").empty());
  ShownControl<DPathControl> control(R"(<PathControl Path="/a/b"/>)");
  control->path_ = std::string();
  EXPECT_EQ(control->Widget()->count(), 0);
  control->SelectedByIndex(0);  // nothing to choose
  EXPECT_FALSE(control->clickPath_.Populated());
}

TEST(DPathControlTest, BorderFollowsEveryChange) {
  ShownControl<DPathControl> control(R"(<PathControl Path="/a/b"/>)");
  EXPECT_TRUE(control->Widget()->hasFrame());
  control->border_ = false;
  EXPECT_FALSE(control->Widget()->hasFrame());
  control->border_ = true;
  EXPECT_TRUE(control->Widget()->hasFrame());
}

}  // namespace
