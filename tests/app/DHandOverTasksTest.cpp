/*
 * Builds task lists from command-line arguments, prints them as XML and reads them back, which is
 * the way they travel between two processes. The lists are compared as tag and value pairs in
 * document order. Files are created first, because an argument that names nothing is left out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/singleinstance/DHandOverTasks.h"
#include "HandOverFixture.h"

namespace {

using ReadTask = Zell::DHandOverTasks::Task;

class DHandOverTasksTest : public tavrel::test::HandOverFixture {};

TEST_F(DHandOverTasksTest, OpensExistingPathsInArgumentOrderThenActivates) {
  const std::string a = Path("a.mov");
  const std::string c = Path("c & <d>.mov");  // markup characters must survive the round trip
  std::ofstream(a) << "x";
  std::ofstream(c) << "x";
  auto tasks = Zell::DHandOverTasks::CreateTaskList();
  ASSERT_TRUE(tasks);
  // Four arguments yield two Open tasks: the missing file and the empty string are dropped without
  // disturbing the order of the rest.
  Zell::DHandOverTasks::AddOpenTasks(*tasks, {a, Path("missing.mov"), "", c});
  Zell::DHandOverTasks::AddActivateTask(*tasks);

  const std::string text = Zell::DHandOverTasks::Print(*tasks);
  EXPECT_NE(text.find("&amp;"), std::string::npos) << text;
  auto parsed = Zell::DXml::Create(text);
  ASSERT_TRUE(parsed) << text;
  EXPECT_EQ(Zell::DHandOverTasks::Read(*parsed), (std::vector<ReadTask>{{"Open", a}, {"Open", c}, {"Activate", ""}}));
}

TEST_F(DHandOverTasksTest, RelativeArgumentsBecomeAbsolutePaths) {
  std::filesystem::create_directory(Path("folder"));
  const auto previous = std::filesystem::current_path();
  // The working directory belongs to the whole process. It is changed just while the tasks are
  // added, so reading later from another directory shows that the paths no longer depend on it.
  std::filesystem::current_path(folder_);
  auto tasks = Zell::DHandOverTasks::CreateTaskList();
  Zell::DHandOverTasks::AddOpenTasks(*tasks, {"folder", "./folder/../folder"});
  std::filesystem::current_path(previous);
  // Both sides are made canonical, as the temporary folder may itself be reached through a
  // symbolic link.
  const std::string expected = (std::filesystem::canonical(folder_) / "folder").string();
  auto read = Zell::DHandOverTasks::Read(*Zell::DXml::Create(Zell::DHandOverTasks::Print(*tasks)));
  ASSERT_EQ(read.size(), 2u);
  for (const auto& task : read) {
    EXPECT_EQ(task.tag, "Open");
    EXPECT_EQ(std::filesystem::canonical(task.value).string(), expected);
    EXPECT_TRUE(std::filesystem::path(task.value).is_absolute());
    EXPECT_EQ(task.value.find(".."), std::string::npos) << task.value;
  }
}

TEST_F(DHandOverTasksTest, ReadsEveryTasksElementAndSkipsNonElements) {
  // Two Tasks elements are read as one list. The comment and the white space between elements give
  // no task, and Open under another root element is ignored.
  auto document = Zell::DXml::Create(
      "<Tasks><Open>/x</Open><!-- note --></Tasks><Tasks>\n  <Activate/>\n</Tasks><Other><Open>/y</Open></Other>");
  ASSERT_TRUE(document);
  EXPECT_EQ(Zell::DHandOverTasks::Read(*document), (std::vector<ReadTask>{{"Open", "/x"}, {"Activate", ""}}));
}

}  // namespace
