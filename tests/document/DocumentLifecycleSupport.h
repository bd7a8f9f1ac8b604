#pragma once
// Opened documents for the lifecycle tests: a player that follows the edit-mode protocol and counts
// its reloads, and a document that makes it, records its duration updates and can stand in for the
// readers' indexing threads.

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "mox/MoxFixtures.h"
#include "support/WaitLimit.h"
#include "views/alert/DAlertXp.h"

namespace tavrel::test {

// A player that reloads on the first "EditModeChanged" after an "EditModeChanging", as the real one
// does, and remembers the presentation of each reload.
class ReloadingPlayer : public StandInPlayerWindow {
 public:
  void LoadWindow() override { ++windowLoads; }
  void DidChangeProperty(const Zell::DProperty& property) override {
    StandInPlayerWindow::DidChangeProperty(property);
    if (&property != &document_) return;
    auto document = std::dynamic_pointer_cast<SDocument>(document_());
    if (!document) return;
    std::weak_ptr<SDocument> weak = document;
    document->AddObserver(Sharable(), "EditModeChanging", [this] { reloadPending = true; });
    document->AddObserver(Sharable(), "EditModeChanged", [this, weak] {
      if (!reloadPending) return;
      reloadPending = false;
      if (auto self = weak.lock()) reloads.push_back(self->presentation());
    });
  }

  int windowLoads = 0;
  bool reloadPending = true;
  std::vector<std::shared_ptr<SPresentation>> reloads;
};

// The indexing of a reader as the test drives it: the registration the document made for it.
struct DrivenIndexing {
  Quillmarsh::Mox::CAssetReader2* reader = nullptr;
  void* context = nullptr;
};

class LifecycleDocument : public SDocument {
 public:
  // When set, readers count as still indexing and their progress comes from the test alone.
  bool driveIndexing = false;
  // When set (and indexing is not driven), a file is indexed to its end before the open looks.
  bool waitForIndexer = true;
  std::vector<DrivenIndexing> driven;
  std::vector<bool> durationUpdates;

  void UpdatePresentationDurations(bool indexing) override {
    durationUpdates.push_back(indexing);
    SDocument::UpdatePresentationDurations(indexing);
  }
  std::shared_ptr<ReloadingPlayer> Player() const {
    return std::dynamic_pointer_cast<ReloadingPlayer>(mainWindowController_());
  }
  // A report as the reader's indexing thread gives it.
  void Report(size_t reader, double progress, int32_t state) {
    SDocument::IndexerProgressCallback(progress, state, driven.at(reader).context);
  }

 protected:
  std::shared_ptr<Zell::DWindowController> CreatePlayer() override { return Zell::DCreate<ReloadingPlayer>(); }
  bool IndexerFinished(Quillmarsh::Mox::CAssetReader2& reader) override {
    if (driveIndexing) return false;
    if (waitForIndexer) reader.WaitForIndexer(10000);
    return reader.GetIndexerFinished();
  }
  void InstallProgressFunction(Quillmarsh::Mox::CAssetReader2& reader, IndexingContext* context) override {
    if (!driveIndexing) return SDocument::InstallProgressFunction(reader, context);
    driven.push_back({&reader, context});
  }
};

// Runs the Qt loop until the condition holds; false on the time-out.
inline bool RunLoopUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = tavrel::test::kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs the Qt loop until everything posted before this call has run.
inline bool RunPostedWork() {
  bool reached = false;
  Zell::DApp()->AsyncInvokeFunction([&reached] { reached = true; });
  return RunLoopUntil([&] { return reached; });
}

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Zell::DApp());  // the end of indexing and the frame images are posted through it
    setenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
  }
  void TearDown() override { unsetenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS); }

  std::shared_ptr<LifecycleDocument> document = Zell::DCreate<LifecycleDocument>();
};

}  // namespace tavrel::test
