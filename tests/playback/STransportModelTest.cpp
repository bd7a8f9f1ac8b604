#include "playback/STransportModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object/DCreate.h"

using Tavrel::PlayState;

namespace {

class TransportModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = Zell::DCreate<STransportModel>();
    observer = Zell::DCreate<Zell::DObject>();
    model->pausedToPlaying.AddObserver(observer, [this] { events.push_back("PausedToPlaying"); });
    model->playingToPaused.AddObserver(observer, [this] { events.push_back("PlayingToPaused"); });
    model->actionsCleared.AddObserver(observer, [this] { events.push_back("ActionsCleared"); });
  }

  std::shared_ptr<STransportModel> model;
  std::shared_ptr<Zell::DObject> observer;
  std::vector<std::string> events;
};

TEST_F(TransportModelTest, AnActionWhilePausedRunsBeforeTheCallReturns) {
  bool ran = false;
  EXPECT_FALSE(model->PerformWhenReady([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(model->PendingActionCount(), 0u);
}

TEST_F(TransportModelTest, ActionsWhileSeekingRunInOrderAndWaitAgainBehindANewSeek) {
  model->playerState = PlayState::Seeking;
  std::vector<int> order;
  EXPECT_TRUE(model->PerformWhenReady([&] {
    order.push_back(1);
    model->playerState = PlayState::Seeking;  // the first action seeks again
  }));
  EXPECT_TRUE(model->PerformWhenReady([&] { order.push_back(2); }));
  EXPECT_TRUE(model->PerformWhenReady([&] { order.push_back(3); }));
  EXPECT_TRUE(order.empty());

  model->RunPendingAction();  // still seeking: nothing runs
  EXPECT_TRUE(order.empty());

  model->playerState = PlayState::Paused;
  model->RunPendingAction();
  EXPECT_EQ(order, std::vector<int>({1}));
  model->RunPendingAction();  // the first action's seek holds the other two
  EXPECT_EQ(order, std::vector<int>({1}));
  EXPECT_EQ(model->PendingActionCount(), 2u);

  model->playerState = PlayState::Paused;
  model->RunPendingAction();
  model->RunPendingAction();
  EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
}

// An action's own state changes (a step pauses, then seeks) run the next action only once it has
// returned: steps queued behind a seek each start where the one before has gone.
TEST_F(TransportModelTest, TheNextActionRunsOnlyOnceTheRunningOneHasReturned) {
  std::vector<std::string> order;
  const auto action = [&](const std::string& name, bool seeks) {
    return [&, name, seeks] {
      order.push_back(name + " begins");
      model->playerState = PlayState::Paused;  // as the player's pause does, which asks for the next
      model->RunPendingAction();
      if (seeks) model->playerState = PlayState::Seeking;
      order.push_back(name + " ends");
    };
  };
  model->playerState = PlayState::Seeking;
  model->PerformWhenReady(action("first step", true));
  model->PerformWhenReady(action("second step", true));
  model->PerformWhenReady(action("pause", false));
  model->PerformWhenReady(action("third step", true));
  model->playerState = PlayState::Paused;
  model->RunPendingAction();
  EXPECT_EQ(order, (std::vector<std::string>{"first step begins", "first step ends"}));
  order.clear();
  model->playerState = PlayState::Paused;  // the first step's seek has ended
  model->RunPendingAction();
  EXPECT_EQ(order, (std::vector<std::string>{"second step begins", "second step ends"}));
  order.clear();
  // An action that leaves no transient state lets the next one run as soon as it returns.
  model->playerState = PlayState::Paused;
  model->RunPendingAction();
  EXPECT_EQ(order, (std::vector<std::string>{"pause begins", "pause ends", "third step begins", "third step ends"}));
  EXPECT_EQ(model->PendingActionCount(), 0u);
}

TEST_F(TransportModelTest, RunningPendingActionsWhileStartingLeavesTheQueue) {
  model->playerState = PlayState::Starting;
  bool ran = false;
  model->PerformWhenReady([&] { ran = true; });
  model->RunPendingAction();
  EXPECT_FALSE(ran);
  EXPECT_EQ(model->PendingActionCount(), 1u);
}

TEST_F(TransportModelTest, ClearingDropsActionsUnrunAndAnnouncesEvenWhenEmpty) {
  model->ClearActions();
  EXPECT_EQ(events, std::vector<std::string>({"ActionsCleared"}));

  model->playerState = PlayState::Restarting;
  bool ran = false;
  model->PerformWhenReady([&] { ran = true; });
  model->ClearActions();
  model->playerState = PlayState::Paused;
  model->RunPendingAction();
  EXPECT_FALSE(ran);
  EXPECT_EQ(events,
            std::vector<std::string>({"ActionsCleared", "PausedToPlaying", "ActionsCleared", "PlayingToPaused"}));
}

struct Move {
  const char* name;
  std::vector<PlayState> states;  // from Paused, in order
  std::vector<std::string> announced;
};

class StateAnnouncements : public TransportModelTest, public ::testing::WithParamInterface<Move> {};

TEST_P(StateAnnouncements, OnlyMovesBetweenBusyAndIdleAreAnnounced) {
  for (PlayState state : GetParam().states) model->playerState = state;
  EXPECT_EQ(events, GetParam().announced);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StateAnnouncements,
    ::testing::Values(Move{"StartingToPlaying", {PlayState::Starting, PlayState::Playing}, {"PausedToPlaying"}},
                      Move{"PlayingToPaused",
                           {PlayState::Starting, PlayState::Playing, PlayState::Paused},
                           {"PausedToPlaying", "PlayingToPaused"}},
                      Move{"RestartCycle",
                           {PlayState::Starting, PlayState::Playing, PlayState::Restarting, PlayState::Starting,
                            PlayState::Playing},
                           {"PausedToPlaying"}},
                      Move{"SeekingAndBack", {PlayState::Seeking, PlayState::Paused}, {}},
                      Move{"PausedToFinished", {PlayState::Finished}, {}},
                      Move{"PlayingToFinished",
                           {PlayState::Starting, PlayState::Playing, PlayState::Finished},
                           {"PausedToPlaying", "PlayingToPaused"}},
                      Move{"SameStateTwice", {PlayState::Playing, PlayState::Playing}, {"PausedToPlaying"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransportModelGroups, BusyAndStartingOrPlayingStates) {
  EXPECT_FALSE(STransportModel::IsBusyState(PlayState::Paused));
  EXPECT_FALSE(STransportModel::IsBusyState(PlayState::Seeking));
  EXPECT_TRUE(STransportModel::IsBusyState(PlayState::Starting));
  EXPECT_TRUE(STransportModel::IsBusyState(PlayState::Playing));
  EXPECT_TRUE(STransportModel::IsBusyState(PlayState::Restarting));
  EXPECT_FALSE(STransportModel::IsBusyState(PlayState::Finished));
  EXPECT_TRUE(STransportModel::IsStartingOrPlaying(PlayState::Starting));
  EXPECT_TRUE(STransportModel::IsStartingOrPlaying(PlayState::Playing));
  EXPECT_FALSE(STransportModel::IsStartingOrPlaying(PlayState::Restarting));
}

}  // namespace
