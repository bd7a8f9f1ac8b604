// The tick clients: the tracker runs exactly while a client is set, clients run in bit order inside
// one dispatch, and the full-screen idle client hides the controls and the cursor.
#include <gtest/gtest.h>

#include <string>

#include "FakePointerTracker.h"
#include "PlayerTestKit.h"
#include "core/object/DChangeBatch.h"

using Tavrel::PlayState;

namespace tavrel::test {
namespace {

class PlayerTickClients : public PlayerFixture {
 protected:
  void SetUpFullScreen() {
    SetUpPlayer(30);
    pointer = std::make_shared<FakePointerTracker>();
    player->pointer = pointer;
    player->fullScreen = true;
    videoView = Zell::DCreate<Zell::DObject>();
    controls = Zell::DCreate<Zell::DObject>();
    controls->SetBoolForKeyPath("Visible", false);
    player->SetViews(videoView, controls);
  }

  std::shared_ptr<FakePointerTracker> pointer;
  std::shared_ptr<Zell::DObject> videoView;
  std::shared_ptr<Zell::DObject> controls;
};

TEST_F(PlayerTickClients, TheTrackerRunsExactlyWhileAClientIsSet) {
  SetUpPlayer(30);
  EXPECT_TRUE(player->AddTickClient(PlayerControllerXp::kTickDisplayRefresh));
  EXPECT_FALSE(player->AddTickClient(PlayerControllerXp::kTickDisplayRefresh));
  EXPECT_TRUE(player->tracker->tracking);
  EXPECT_TRUE(player->AddTickClient(PlayerControllerXp::kTickFullScreenIdle));
  EXPECT_TRUE(player->RemoveTickClient(PlayerControllerXp::kTickDisplayRefresh));
  EXPECT_TRUE(player->tracker->tracking);
  EXPECT_FALSE(player->RemoveTickClient(PlayerControllerXp::kTickDisplayRefresh));
  EXPECT_TRUE(player->RemoveTickClient(PlayerControllerXp::kTickFullScreenIdle));
  EXPECT_FALSE(player->tracker->tracking);
}

TEST_F(PlayerTickClients, ADispatchIsOneChangeBatch) {
  SetUpPlayer(30);
  int depthInTick = -1;
  auto observer = Zell::DCreate<Zell::DObject>();
  player->TransportModel()->AddObserver(observer, STransportModel::kPositionTicks,
                                        [&] { depthInTick = Zell::DChangeDepth(); });
  player->Run(1.0);
  for (int frame = 0; frame < 2; ++frame) {  // the second frame moves the position
    ASSERT_TRUE(WaitQueued(1));
    clock->Advance(FrameTicks(1));
    player->tracker->InvokeCallbacks();
  }
  EXPECT_GE(depthInTick, 1);
  EXPECT_EQ(Zell::DChangeDepth(), 0);
}

TEST_F(PlayerTickClients, FullScreenControlsHideAfterThreeIdleSeconds) {
  SetUpFullScreen();
  player->ShowFullScreenControls();
  EXPECT_TRUE(player->TickClients() & PlayerControllerXp::kTickFullScreenIdle);
  EXPECT_TRUE(controls->AsBoolForKeyPath("Visible"));
  EXPECT_EQ(videoView->AsStringForKeyPath("Cursor"), "");
  EXPECT_EQ(pointer->view, videoView);
  EXPECT_TRUE(pointer->tracking);

  clock->Advance(29'000'000);
  player->tracker->InvokeCallbacks();
  EXPECT_TRUE(controls->AsBoolForKeyPath("Visible"));
  clock->Advance(2'000'000);
  player->tracker->InvokeCallbacks();
  EXPECT_FALSE(player->TickClients() & PlayerControllerXp::kTickFullScreenIdle);
  EXPECT_FALSE(controls->AsBoolForKeyPath("Visible"));
  EXPECT_EQ(videoView->AsStringForKeyPath("Cursor"), "None");

  // The next movement shows them again.
  pointer->moved();
  EXPECT_TRUE(controls->AsBoolForKeyPath("Visible"));
  EXPECT_EQ(videoView->AsStringForKeyPath("Cursor"), "");
}

TEST_F(PlayerTickClients, APointerRestingOnTheControlsHidesOnlyTheCursor) {
  SetUpFullScreen();
  pointer->onControls = true;
  player->ShowFullScreenControls();
  clock->Advance(31'000'000);
  player->tracker->InvokeCallbacks();
  EXPECT_TRUE(controls->AsBoolForKeyPath("Visible"));
  EXPECT_EQ(videoView->AsStringForKeyPath("Cursor"), "None");
}

TEST_F(PlayerTickClients, OutsideFullScreenNothingIsShown) {
  SetUpFullScreen();
  player->fullScreen = false;
  player->ShowFullScreenControls();
  EXPECT_EQ(player->TickClients(), 0u);
  EXPECT_FALSE(controls->AsBoolForKeyPath("Visible"));
}

}  // namespace
}  // namespace tavrel::test
