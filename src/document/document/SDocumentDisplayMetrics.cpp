// The document's display geometry and its scheduling.

#include "core/object/DChangeBatch.h"
#include "document/display/DisplayMetrics.h"
#include "playback/IPlaceholderImages.h"
#include "document/document/SDocument.h"

void SDocument::ScheduleDisplayMetricsUpdate() {
  PerformOnceAfterChanges("UpdateDisplayMetrics", &SDocument::UpdateDisplayMetrics);
}

void SDocument::PerformOnceAfterChanges(const char* key, void (SDocument::*step)()) {
  // Within its own batch, so that a call outside any change still performs once it returns.
  Zell::DChangeBatch batch;
  const std::weak_ptr<SDocument> weakSelf = As<SDocument>();
  Zell::DPerformAfterChanges(ScopedKey(key), [weakSelf, step] {
    if (auto self = weakSelf.lock()) (self.get()->*step)();
  });
}

void SDocument::UpdateDisplayMetrics() {
  auto model = documentModel();
  if (!model) return;
  Tavrel::DisplayMetrics metrics;
  if (auto track = CurrentVideoTrack()) {
    metrics = Tavrel::DisplayMetrics::ForVideoTrack(*track, model->showGutters(), model->showPAR());
  } else if (HasAudio()) {
    auto images = Tavrel::IPlaceholderImages::Instance();
    if (auto picture = images ? images->AudioOnlyImage() : nullptr) {
      metrics = Tavrel::DisplayMetrics::ForPicture(picture->Size());
    }
  }

  Zell::DChangeBatch batch;
  // Each value notifies only when it differs; each such notification sets displayChanged_.
  model->displaySize = metrics.size;
  model->displaySrcRect = metrics.source;
  model->displayDstRect = metrics.destination;
  model->displayGutter = metrics.gutter;
  if (displayChanged_) {
    displayChanged_ = false;
    model->displayMetricsChanged.NotifyObservers();
  }
}
