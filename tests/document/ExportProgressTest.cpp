// The export progress window: its template lists the application's export sessions, its clear
// command removes the ended ones only, and closing it leaves every export as it is.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ExportTestSupport.h"
#include "app/resources/DAppResources.h"
#include "core/xml/DObjectFactory.h"
#include "document/export/SExportProgressController.h"
#include "views/controls/DTableView.h"
#include "views/view/DStandardViewTypes.h"
#include "views/window/DWindow.h"

namespace {

using ProgressState = SExportSession::ExportState;
using tavrel::test::FakeSession;

class ExportProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    static const bool loaded = [] {
      Zell::DStandardViewTypes::Install();
      Zell::DObjectFactory::RegisterStandardTypes();
      Zell::DAppRes()->LoadViewTemplates("exportprogress.xml");
      return true;
    }();
    (void)loaded;
    document->presentation = Zell::DCreate<SPresentation>();
    // Three exports cancelled one after the other, each starting the next; the fourth runs.
    for (int i = 0; i < 4; ++i) {
      auto session = Zell::DCreate<FakeSession>();
      session->Setup("/nonexistent/out.mov", document, nullptr);
      queue->QueueExportSession(session);
      sessions.push_back(session);
    }
    for (int i = 0; i < 3; ++i) sessions[i]->Cancel();
    ASSERT_EQ(sessions[3]->currentState(), ProgressState::Exporting);
  }
  void TearDown() override {
    if (auto window = controller->Window()) window->Close();
  }
  // The window's list once it is shown and bound; null when it never binds.
  static std::shared_ptr<Zell::DTableView> ShownList(SExportProgressController& shown) {
    shown.LoadWindow();
    shown.ShowWindow();
    auto window = Zell::DCast<Zell::DWindow>(shown.Window());
    auto table = window ? Zell::DCast<Zell::DTableView>(window->FindViewByName("Exports")) : nullptr;
    if (!table || !tavrel::test::WaitUntil([&] { return table->Content() != nullptr; })) return nullptr;
    return table;
  }
  bool Clear() {
    auto command = controller->FindCommand(SExportProgressController::kClearCommand);
    return command && command->Execute(controller);
  }
  std::vector<std::shared_ptr<Zell::DObject>> Listed() const { return queue->sessions->arrangedObjects(); }

  std::shared_ptr<tavrel::test::ExportDocument> document = Zell::DCreate<tavrel::test::ExportDocument>();
  std::shared_ptr<tavrel::test::TestExportQueue> queue = Zell::DCreate<tavrel::test::TestExportQueue>();
  std::shared_ptr<SExportProgressController> controller = Zell::DCreate<SExportProgressController>();
  std::vector<std::shared_ptr<FakeSession>> sessions;
};

TEST_F(ExportProgressTest, TheWindowListsTheSessionsAndClearLeavesTheRunningOne) {
  auto table = ShownList(*controller);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Content(), queue->sessions);

  ASSERT_TRUE(Clear());
  EXPECT_EQ(Listed(), (std::vector<std::shared_ptr<Zell::DObject>>{sessions[3]}));
  EXPECT_EQ(sessions[3]->currentState(), ProgressState::Exporting);
  ASSERT_TRUE(Clear());
  EXPECT_EQ(Listed().size(), 1u);

  // The row's cancel button is the session's own.
  ASSERT_TRUE(tavrel::test::WaitUntil([&] { return sessions[3]->cancelButton() && sessions[3]->revealButton(); }));
  sessions[3]->cancelButton()->click_.NotifyObservers();
  EXPECT_EQ(sessions[3]->currentState(), ProgressState::Ended);
  EXPECT_EQ(sessions[3]->exportProgressMessage(), "Cancelled");
}

TEST_F(ExportProgressTest, ClosingTheWindowNeitherCancelsNorRemovesAnExport) {
  ASSERT_TRUE(ShownList(*controller));
  ASSERT_TRUE(controller->TryToClose());
  EXPECT_EQ(Listed().size(), 4u);
  EXPECT_EQ(sessions[3]->currentState(), ProgressState::Exporting);
  EXPECT_FALSE(sessions[3]->exportCancelled());

  // A new window shows the export still going.
  auto again = Zell::DCreate<SExportProgressController>();
  auto table = ShownList(*again);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->Content()->arrangedObjects().size(), 4u);
  again->TryToClose();
}

}  // namespace
