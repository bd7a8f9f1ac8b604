#pragma once
// The live layout editor, a developer aid: while it is enabled, every window that was open when it
// was switched on shows an overlay with its guide lines and a red outline around the view last
// clicked (Shift-click goes to its parent); each choice is logged with the view's frame. It edits
// nothing. One per process, switched by the application controller's internal menu command.
// UI thread only.

#include <memory>

#include "core/object/DSharable.h"

namespace Zell {

class DEditor : public DSharable {
 public:
  DEditor();
  ~DEditor() override;

  // The process-wide editor, made on the first call and released with the other singletons.
  static std::shared_ptr<DEditor> Instance();
  // Hands the application controller its switch of the editor.
  static void InstallSwitch();

  bool IsEnabled() const { return enabled_; }
  // Stores the flag, then every window of the application's window controllers, in their order,
  // shows or removes its overlay.
  void SetEnabled(bool enabled);

 private:
  bool enabled_ = false;
};

}  // namespace Zell
