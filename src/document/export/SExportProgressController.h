#pragma once
// The export progress window's controller: the "ExportProgress" window, which lists every export of
// the running application (the application controller's "ExportSessions") with its progress, status
// and buttons, centred once it has loaded; "cmd_export_progress_clear" removes the ended exports
// from the list. Closing the window leaves the exports alone. UI thread only.

#include <memory>

#include "app/controller/DWindowController.h"
#include "core/util/DDataController.h"

class SExportProgressController : public Zell::DWindowController {
 public:
  static constexpr const char* kTemplateName = "ExportProgress";
  static constexpr const char* kClearCommand = "cmd_export_progress_clear";
  static constexpr const char* kCloseCommand = "cmd_close";
  static constexpr const char* kExportSessionsKey = "ExportSessions";
  static constexpr const char* kListName = "Exports";
  static constexpr const char* kCancelButtonName = "CancelButton";
  static constexpr const char* kRevealButtonName = "RevealButton";

  SExportProgressController();
  ~SExportProgressController() override;

  void LoadWindow() override;
  // The base, then the window's two commands.
  void SetWindow(std::shared_ptr<Zell::DWindowBase> window) override;

  // Removes every ended session (finished, failed or cancelled) from the list, in one pass.
  void ClearFinishedExports();

  // Hands each row's cancel and reveal buttons to the row's session, which observes their clicks.
  // The row's session is the object its buttons' "Enabled" is bound to.
  void AttachRowButtons();

  // The application controller's list of sessions; empty without one.
  static std::shared_ptr<Zell::DDataController> ExportSessions();
};
