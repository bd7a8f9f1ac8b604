/*
 * Resolves a view or window to its widget and passes that, with the tracker itself, to the
 * responder; a null view or window passes a null widget, which ends the filtering.
 */
#include "views/trackers/KeyTracker.h"

#include "views/trackers/KeyResponder.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

namespace Tavrel {

KeyTracker::KeyTracker() : responder_(std::make_unique<KeyResponder>()) {}

KeyTracker::~KeyTracker() = default;

void KeyTracker::AttachToView(std::shared_ptr<Zell::DBaseView> view) {
  responder_->SetTo(As<KeyTracker>(), view ? view->Element() : nullptr);
}

void KeyTracker::AttachToWindow(std::shared_ptr<Zell::DWindow> window) {
  responder_->SetTo(As<KeyTracker>(), window ? window->GetPlatformWindow() : nullptr);
}

}  // namespace Tavrel
