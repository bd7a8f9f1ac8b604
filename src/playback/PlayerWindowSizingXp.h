#pragma once
// The player window's sizing (portable half): zooming the window to a scale of the video's display
// size within the window's limits and its screen, and keeping the zoom when the display metrics
// change. A part of the player: the window and the video view are read and written by key through
// the player, so that this half names no platform window; the Qt half adds the screen and the chrome.
// UI thread only.

#include "core/values/DSize.h"

class PlayerControllerXp;

class PlayerWindowSizingXp {
 public:
  virtual ~PlayerWindowSizingXp() = default;

  virtual bool IsWindowResizable() const;
  // The largest content that fits on the window's screen; empty when unknown.
  virtual Zell::DSize ScreenUsableFrame() const { return {}; }
  // Sets the window's minimum size from a width (the window's minimum width when 0 or less).
  virtual void ResizeWindowToWidth(double width);
  // Copies the document model's display metrics into the video view and keeps the zoom.
  virtual void RefitToDisplayMetrics();
  void SetWindowScale(double scale, bool contentSizeOnly);
  void StepWindowScale(int direction);
  bool CanStepWindowScale(int direction) const;
  bool IsWindowAtScale(double scale) const;
  double CurrentWindowScale() const;
  Zell::DSize NaturalVideoSize() const;

 protected:
  PlayerWindowSizingXp() = default;
  // Gives the window's content that size, keeping the window on its screen; "ContentSize" here.
  virtual void ResizeWindowContent(const Zell::DSize& content);

 private:
  PlayerControllerXp& Player();
  const PlayerControllerXp& Player() const;
  // The document model's display metrics into the video view (all zero without a model).
  void ApplyDisplayMetrics();
};
