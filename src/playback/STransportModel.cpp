#include "playback/STransportModel.h"

#include <utility>

#include "core/properties/DProperty.h"

using Tavrel::PlayState;

STransportModel::STransportModel() = default;
STransportModel::~STransportModel() = default;

bool STransportModel::PerformWhenReady(std::function<void()> action) {
  if (IsTransientState(playerState())) {
    actions_.push_back(std::move(action));
    return true;
  }
  if (action) action();
  return false;
}

void STransportModel::RunPendingAction() {
  // Asked while an action runs (its own pause before a seek changes the state): the next action
  // waits until this one has returned, else it would start from where this one has not gone yet.
  if (runningAction_) {
    nextAsked_ = true;
    return;
  }
  while (!actions_.empty() && !IsTransientState(playerState())) {
    std::function<void()> action = std::move(actions_.front());
    actions_.pop_front();
    runningAction_ = true;
    nextAsked_ = false;
    if (action) action();
    runningAction_ = false;
    if (!nextAsked_) break;
  }
}

void STransportModel::ClearActions() {
  // Moved out first: a destroyed action may hold what queues further actions.
  std::deque<std::function<void()>> dropped;
  dropped.swap(actions_);
  while (!dropped.empty()) dropped.pop_front();
  actionsCleared.NotifyObservers();
}

bool STransportModel::IsTransientState(PlayState state) {
  return state == PlayState::Seeking || state == PlayState::Starting || state == PlayState::Restarting;
}

bool STransportModel::IsBusyState(PlayState state) {
  const int32_t value = static_cast<int32_t>(state);
  return value >= 2 && value < 5;
}

bool STransportModel::IsStartingOrPlaying(PlayState state) {
  const int32_t value = static_cast<int32_t>(state);
  return value >= 2 && value < 4;
}

void STransportModel::WillChangeProperty(const Zell::DProperty& property) {
  DObject::WillChangeProperty(property);
  if (&property == &playerState) busyBefore_ = IsBusyState(playerState());
}

void STransportModel::DidChangeProperty(const Zell::DProperty& property) {
  DObject::DidChangeProperty(property);
  if (&property != &playerState) return;
  const bool busyNow = IsBusyState(playerState());
  if (busyBefore_ && !busyNow)
    playingToPaused.NotifyObservers();
  else if (!busyBefore_ && busyNow)
    pausedToPlaying.NotifyObservers();
}
