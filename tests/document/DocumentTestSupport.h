#pragma once
// A document over a presentation built by hand, a player that records its seeks instead of making
// them, a window controller that stands in for a player without being one, and a counter of
// notifications.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/controller/DWindowController.h"
#include "core/object/DCreate.h"
#include "core/object/DObject.h"
#include "document/document/SDocument.h"
#include "media/presentation/SPresentation.h"
#include "playback/PlayerControllerXp.h"

namespace tavrel::test {

class FakePlayer : public PlayerControllerXp {
 public:
  void LoadWindow() override {}
  bool SeekToTicks(int64_t ticks) override {
    seeks.push_back(ticks);
    return true;
  }

  std::vector<int64_t> seeks;
};

// The document's main window controller in the lifecycle tests, which need no player behind it.
class StandInPlayerWindow : public Zell::DWindowController {
 public:
  void LoadWindow() override {}
};

// Counts the notifications of keys of one object while it lives.
class NotificationCounter {
 public:
  NotificationCounter(Zell::DObservable& observed, const std::string& key) {
    observed.AddObserver(observer_, key, [this] { ++count; });
  }

  int count = 0;

 private:
  std::shared_ptr<Zell::DObject> observer_ = Zell::DCreate<Zell::DObject>();
};

// A document whose current presentation is the fixture's own, with its fresh empty asset.
class DocumentTest : public testing::Test {
 protected:
  void SetUp() override { document->presentation = presentation; }

  SDocumentModel& Model() { return *document->documentModel(); }
  MoxAsset& Asset() { return *presentation->asset(); }

  std::shared_ptr<SDocument> document = Zell::DCreate<SDocument>();
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();
};

}  // namespace tavrel::test
