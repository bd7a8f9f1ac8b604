#pragma once
// The progress bar ("ProgressBar" in a view template): a Qt progress bar without text, 10 units
// high, as wide as its size hint at least. UI thread only.

#include "views/controls/DProgressBarXp.h"

class QProgressBar;

namespace Zell {

class DProgressBar : public DProgressBarXp {
 public:
  // The steps of the Qt bar that stand for the whole fraction.
  static constexpr int kSteps = 10000;

  DProgressBar();
  ~DProgressBar() override;

  // The view's Init, the "Hand" cursor, then the bar.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The size hint's width, kHeight high whatever the bar measures.
  bool DoMinMaxCalculation() override;

  QProgressBar* Widget() const { return bar_; }

 private:
  void ShowProgress();

  // Owned by the view's element slot.
  QProgressBar* bar_ = nullptr;
};

}  // namespace Zell
