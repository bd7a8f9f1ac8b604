// A machine without a sound server: PULSE_SERVER names a socket nobody listens on, so that neither
// the run's server nor the user's own is reached. Media still load and play on the clock alone, and
// the first player says once that there is no sound output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "PlayerLoadingKit.h"
#include "app/application/DApp.h"
#include "support/TemporaryFolder.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

class NoSoundServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* server = std::getenv("PULSE_SERVER")) saved_ = server;
    ::setenv("PULSE_SERVER", ("unix:" + folder_.Path() + "/native").c_str(), 1);
    PlayerControllerXp::ForgetNoSoundOutputAnnounced();
    ASSERT_TRUE(Zell::DApp());
  }
  void TearDown() override {
    if (saved_)
      ::setenv("PULSE_SERVER", saved_->c_str(), 1);
    else
      ::unsetenv("PULSE_SERVER");
  }

  // Refreshes until the player's state is `state`, as the display's ticks would.
  static bool RefreshUntil(LoadingRig& rig, PlayState state) {
    return WaitUntil(
        [&] {
          if (rig.player->tracker->tracking) rig.player->tracker->InvokeCallbacks();
          return rig.player->CurrentPlayState() == state;
        },
        kWaitLimit);
  }

  TemporaryFolder folder_{"tavrel-no-sound"};
  std::optional<std::string> saved_;
};

TEST_F(NoSoundServer, AnAudioOnlyFileLoadsAndPlaysToItsEndOnTheClock) {
  ShownFile file("tone.wav");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_TRUE(rig.player->HasMediaLoaded()) << "the document would never finish loading";
  ASSERT_TRUE(rig.player->AudioSession());
  EXPECT_FALSE(rig.player->AudioSession()->HasDevice());
  ASSERT_EQ(rig.player->alerts.size(), 1u);
  EXPECT_EQ(rig.player->alerts[0].kind, "warning");
  EXPECT_EQ(rig.player->alerts[0].message, PlayerControllerXp::kNoSoundOutputMessage);

  const int64_t duration = file.presentation->durationTicks();
  ASSERT_GT(duration, 0);
  rig.player->TransportModel()->durationTicks = duration;
  rig.player->Run(1.0);
  ASSERT_EQ(rig.player->CurrentPlayState(), PlayState::Playing);
  ASSERT_TRUE(RefreshUntil(rig, PlayState::Finished)) << "the clock never reached the end";
  EXPECT_EQ(rig.player->TransportModel()->positionTicks(), duration);

  // A second document finds no server either, and is not told again.
  ShownFile again("tone.wav");
  LoadingRig second;
  second.Load(again.presentation);
  EXPECT_TRUE(second.player->HasMediaLoaded());
  EXPECT_TRUE(second.player->alerts.empty());
}

TEST_F(NoSoundServer, AFileWithPictureAndSoundShowsItsFramesAsItPlays) {
  ShownFile file("play-2s.mov");
  ASSERT_TRUE(file.Opened());
  LoadingRig rig;
  rig.Load(file.presentation);
  ASSERT_TRUE(rig.player->CurrentVideoReader());
  ASSERT_TRUE(rig.player->CurrentAudioReader()) << "the sound is read for the clock and the meters' tracks";
  rig.ExpectThePicturesPlayOnTheClock(file.presentation);
}

}  // namespace
}  // namespace tavrel::test
