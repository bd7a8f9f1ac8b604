#pragma once
// The inspector's way into edit mode in an in-process test: a click on its edit-mode toggle, then
// the wait for the frontmost document to be in edit mode. From the test body's thread.

#include <QPoint>

namespace tavrel::e2e {

class XSession;

// Clicks the toggle at that point of the screen and waits; false (with a failure) when the document
// did not reach edit mode in time.
bool ClickIntoEditMode(XSession& session, QPoint toggle);

}  // namespace tavrel::e2e
