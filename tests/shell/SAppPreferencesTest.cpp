// The product's settings: their defaults with no file, the file a change writes, and a file whose
// values replace the defaults unless they cannot be read as their key's type.

#include "shell/SAppPreferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ShellTesting.h"

namespace {

namespace fs = std::filesystem;

class SAppPreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::ProductApplication();
    fs::remove(tavrel::test::PreferencesFile());
  }
  void TearDown() override { fs::remove(tavrel::test::PreferencesFile()); }
  static void WriteFile(const std::string& attributes) {
    tavrel::test::ConfigurationRoot().Write(
        tavrel::test::PreferencesRelativePath(),
        "<?xml version = \"1.0\" encoding = \"utf-8\" ?>\n<Preferences " + attributes + "/>\n");
  }
};

TEST_F(SAppPreferencesTest, WithoutAFileEveryKeyHasItsDefault) {
  auto preferences = Zell::DCreate<SAppPreferences>();
  EXPECT_EQ(preferences->defaultTimeFormat_(), "hmsf");
  EXPECT_TRUE(preferences->defaultShowRemainingTime_());
  EXPECT_EQ(preferences->targetVideoQueueCapacity_(), 16);
  EXPECT_EQ(preferences->maxVideoQueueMB_(), 128);
  EXPECT_EQ(preferences->checkForUpdateFrequence_(), "W");
  EXPECT_EQ(preferences->checkForUpdateLastTime_(), 0);
  EXPECT_TRUE(preferences->allowVideoFlair_());
  EXPECT_FALSE(preferences->allowGpuBuffers_());
  EXPECT_EQ(preferences->inspectorTab_(), 0u);
  EXPECT_EQ(preferences->Type(), "Preferences");
}

TEST_F(SAppPreferencesTest, ASetRewritesTheFileUnderItsRootAndANewObjectReadsItBack) {
  {
    auto preferences = Zell::DCreate<SAppPreferences>();
    preferences->defaultTimeFormat_ = std::string("frames");
    preferences->inspectorTab_ = 0x76696465u;  // 'vide'
  }
  const std::string text = tavrel::test::TemporaryFolder::Read(tavrel::test::PreferencesFile());
  EXPECT_NE(text.find("<Preferences "), std::string::npos) << text;
  EXPECT_NE(text.find("DefaultTimeFormat=\"frames\""), std::string::npos) << text;
  auto again = Zell::DCreate<SAppPreferences>();
  EXPECT_EQ(again->defaultTimeFormat_(), "frames");
  EXPECT_EQ(again->inspectorTab_(), 0x76696465u);
}

TEST_F(SAppPreferencesTest, AnUnreadableValueKeepsItsDefaultAndAReadableOneReplacesIt) {
  WriteFile(
      "TargetVideoQueueCapacity=\"many\" MaxVideoQueueMB=\"256\" DefaultShowRemainingTime=\"0\" "
      "AllowVideoFlair=\"maybe\" CheckForUpdateLastTime=\"\"");
  auto preferences = Zell::DCreate<SAppPreferences>();
  EXPECT_EQ(preferences->targetVideoQueueCapacity_(), 16);
  EXPECT_TRUE(preferences->allowVideoFlair_());
  EXPECT_EQ(preferences->checkForUpdateLastTime_(), 0);
  EXPECT_EQ(preferences->maxVideoQueueMB_(), 256);
  EXPECT_FALSE(preferences->defaultShowRemainingTime_());
}

}  // namespace
