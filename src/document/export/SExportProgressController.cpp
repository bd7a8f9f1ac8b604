/*
 * Connects the progress window to the application controller's list of export sessions. LoadWindow
 * makes the window once and arranges for AttachRowButtons to run after loading and after each
 * change of the list. That method gives the row buttons to the sessions, which handle the clicks
 * themselves, while the window's own commands come back to this controller.
 */
#include "document/export/SExportProgressController.h"

#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "document/export/SExportSession.h"
#include "views/controls/DButton.h"
#include "views/controls/DTableView.h"
#include "views/window/DWindow.h"

SExportProgressController::SExportProgressController() = default;

SExportProgressController::~SExportProgressController() = default;

void SExportProgressController::LoadWindow() {
  // A second call keeps the first window, so the list gets no second observer from here.
  if (Window()) return;
  auto window = Zell::DWindow::CreateFromTemplate(kTemplateName);
  if (!window) return;
  SetWindow(window);
  // The handlers below hold only this weak link, so neither the window nor the session list keeps
  // the controller alive.
  std::weak_ptr<SExportProgressController> weak = As<SExportProgressController>();
  window->SetAfterLoadHandler([weak](std::shared_ptr<Zell::DWindow> loaded) {
    if (loaded) loaded->Center();
    if (auto controller = weak.lock()) controller->AttachRowButtons();
  });
  // The list remakes its rows when the sessions change; their buttons are handed over afterwards.
  if (auto sessions = ExportSessions())
    sessions->AddObserver(Sharable(), Zell::kArrangedObjectsKey, [weak] {
      if (auto application = Zell::DAppIfCreated())
        application->AsyncInvokeFunction([weak] {
          if (auto controller = weak.lock()) controller->AttachRowButtons();
        });
    });
}

void SExportProgressController::AttachRowButtons() {
  auto window = Zell::DCast<Zell::DWindow>(Window());
  auto list = window ? Zell::DCast<Zell::DTableView>(window->FindViewByName(kListName)) : nullptr;
  if (!list) return;
  for (const auto& cell : list->CellViews()) {
    for (const char* name : {kCancelButtonName, kRevealButtonName}) {
      // The path from a row to its session is: button by name, its "Enabled" property, then the
      // object that property is bound to. A row that breaks the path anywhere is skipped.
      auto button = cell ? Zell::DCast<Zell::DButton>(cell->FindViewByName(name)) : nullptr;
      auto* enabled = button ? button->FindPropertyForKey("Enabled") : nullptr;
      auto session = enabled ? Zell::DCast<SExportSession>(enabled->BindingSource()) : nullptr;
      if (!session) continue;
      auto& slot = name == kCancelButtonName ? session->cancelButton : session->revealButton;
      // Setting the slot makes the session observe the button's clicks, so a button already handed
      // over is not set again.
      if (slot() != button) slot = button;
    }
  }
}

void SExportProgressController::SetWindow(std::shared_ptr<Zell::DWindowBase> window) {
  Zell::DWindowController::SetWindow(std::move(window));
  std::weak_ptr<SExportProgressController> weak = As<SExportProgressController>();
  SetAction(kClearCommand, [weak] {
    if (auto controller = weak.lock()) controller->ClearFinishedExports();
  });
  SetAction(kCloseCommand, [weak] {
    if (auto controller = weak.lock()) controller->TryToClose();
  });
}

std::shared_ptr<Zell::DDataController> SExportProgressController::ExportSessions() {
  auto application = Zell::DAppIfCreated();
  auto controller = application ? application->Controller() : nullptr;
  return controller ? Zell::DCast<Zell::DDataController>(controller->AsObjectForKeyPath(kExportSessionsKey)) : nullptr;
}

void SExportProgressController::ClearFinishedExports() {
  auto sessions = ExportSessions();
  if (!sessions) return;
  // Collected first, because Remove changes the list that the loop is walking through.
  std::vector<std::shared_ptr<Zell::DObject>> ended;
  for (const auto& object : sessions->arrangedObjects()) {
    auto session = Zell::DCast<SExportSession>(object);
    if (session && session->currentState() == SExportSession::ExportState::Ended) ended.push_back(session);
  }
  for (const auto& session : ended) sessions->Remove(session);
}
