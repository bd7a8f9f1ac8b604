// The export queue, one export at a time in queue order, and "Play All" over stand-in players.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTesting.h"
#include "StandInPlayer.h"
#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "core/properties/DPropertyT.h"
#include "document/document/IExportSession.h"
#include "shell/SAppController.h"
#include "views/WindowStandIns.h"

namespace {

// A session that has been set up (state 1) and that exports once started.
class StandInSession : public Zell::DObject, public Tavrel::IExportSession {
 public:
  // Moves to kExporting as a running export does, so the queue sees the place as taken until a
  // test changes the state.
  void Start() override {
    ++starts;
    currentState = kExporting;
  }
  Zell::DPropertyT<int> currentState{this, kCurrentState, 1};
  Zell::DPropertyT<std::string> message{this, kExportProgressMessage};
  // A count rather than a flag, so a session started twice would be noticed.
  int starts = 0;
};

TEST(ExportQueueTest, ASecondExportWaitsUntilTheFirstEndsAndAFailedSetUpIsIgnored) {
  tavrel::test::ProductApplication();
  auto controller = Zell::DCreate<SAppController>();
  // Creating the controller is enough to make it the application's export queue.
  EXPECT_EQ(Tavrel::IExportQueue::Instance(), controller);
  auto first = Zell::DCreate<StandInSession>();
  auto second = Zell::DCreate<StandInSession>();
  auto failed = Zell::DCreate<StandInSession>();
  // Set before queueing, because the queue judges the session on arrival: three are handed over
  // but only two are listed.
  failed->currentState = Tavrel::IExportSession::kSetUpFailed;

  controller->QueueExportSession(first);
  controller->QueueExportSession(second);
  controller->QueueExportSession(failed);
  EXPECT_EQ(controller->exportSessions_()->arrangedObjects().size(), 2u);
  EXPECT_EQ(first->starts, 1);
  EXPECT_EQ(second->starts, 0);
  EXPECT_EQ(second->message(), "Waiting...");
  EXPECT_EQ(failed->starts, 0);

  // Packaging is still part of the first export, so the change of state must not release the
  // second.
  first->currentState = Tavrel::IExportSession::kPackaging;
  EXPECT_EQ(second->starts, 0);
  // No call to the controller follows: it watches the state of the sessions, and this assignment
  // alone starts the next one before it returns.
  first->currentState = Tavrel::IExportSession::kEnded;
  EXPECT_EQ(second->starts, 1);
  EXPECT_EQ(first->starts, 1);
  // Ended sessions stay listed.
  EXPECT_EQ(controller->exportSessions_()->arrangedObjects().size(), 2u);
}

TEST(ExportQueueTest, AQueuedExportShowsTheProgressWindowWhichTogglesAndComesBackToTheFront) {
  tavrel::test::ProductApplication();
  // The templates must be loaded before a session is queued, since queueing creates and shows the
  // progress window.
  Zell::DAppRes()->LoadViewTemplates("exportprogress.xml");
  auto controller = Zell::DCreate<SAppController>();
  controller->QueueExportSession(Zell::DCreate<StandInSession>());
  const auto progress = controller->ProgressController();
  ASSERT_NE(progress, nullptr);
  ASSERT_NE(progress->Window(), nullptr);
  EXPECT_TRUE(progress->IsWindowVisible());

  // The toggle only hides the window; the controller is kept and the next call shows the same one.
  controller->ToggleProgressWindow();
  EXPECT_EQ(controller->ProgressController(), progress);
  EXPECT_FALSE(progress->IsWindowVisible());
  controller->ShowProgressWindow();
  EXPECT_TRUE(progress->IsWindowVisible());
  // A second export reuses the window that is already there.
  controller->QueueExportSession(Zell::DCreate<StandInSession>());
  EXPECT_EQ(controller->ProgressController(), progress);
}

class PlayAllTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::ProductApplication();
    for (auto& player : players_) player->SetWindow(Zell::DCreate<tavrel::test::StandInWindow>());
  }
  void TearDown() override {
    // The players are registered with the shared application and would otherwise count as
    // candidates in later tests.
    for (auto& player : players_) Zell::DApp()->RemoveWindowController(player);
  }
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::vector<std::shared_ptr<tavrel::test::StandInPlayer>> players_ = {Zell::DCreate<tavrel::test::StandInPlayer>(),
                                                                        Zell::DCreate<tavrel::test::StandInPlayer>()};
};

TEST_F(PlayAllTest, PlaysEveryPlayerAtNormalSpeedThenPausesThemAll) {
  // The other player stands still, so not all are playing and the first call starts both, bringing
  // this one from 4.0 down to 1.0.
  players_[0]->speed = 4.0;
  EXPECT_TRUE(controller_->CanPlayAll());
  EXPECT_FALSE(controller_->AllPlayersPlaying());
  controller_->PlayAll();
  EXPECT_EQ(players_[0]->speed, 1.0);
  EXPECT_EQ(players_[1]->speed, 1.0);
  EXPECT_TRUE(controller_->AllPlayersPlaying());
  controller_->PlayAll();
  EXPECT_EQ(players_[0]->speed, 0.0);
  EXPECT_EQ(players_[1]->speed, 0.0);
}

TEST_F(PlayAllTest, PlayersWithoutMediaAreNoCandidates) {
  for (auto& player : players_) player->media = false;
  EXPECT_FALSE(controller_->CanPlayAll());
  // With no candidates the answer is false, although "all of none" could be taken as true; the
  // title would otherwise offer a pause.
  EXPECT_FALSE(controller_->AllPlayersPlaying());
  controller_->PlayAll();
  // The call is harmless with nothing to play: the speed stays at its initial 0.
  EXPECT_EQ(players_[0]->speed, 0.0);
}

}  // namespace
