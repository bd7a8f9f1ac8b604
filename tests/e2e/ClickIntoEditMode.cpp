/*
 * Clicks the given point, then polls the application's state until the frontmost document reports
 * edit mode.
 */
#include "e2e/ClickIntoEditMode.h"

#include "SAppController.h"
#include "document/document/SDocument.h"
#include "e2e/InProcessApplication.h"
#include "e2e/XSession.h"
#include "inspector/controller/SInspectorController.h"

namespace tavrel::e2e {

bool ClickIntoEditMode(XSession& session, QPoint toggle) {
  session.Click(toggle);
  return session.WaitUntil(
      [] {
        return InProcessApplication::OnMain([] {
          auto document = SAppController::FrontmostDocument();
          // Having no frontmost document counts as not there yet, so the wait goes on.
          return document && document->editMode() == SInspectorController::kEditMode;
        });
      },
      "the document in edit mode");
}

}  // namespace tavrel::e2e
