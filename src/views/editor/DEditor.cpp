#include "views/editor/DEditor.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "app/controller/DWindowController.h"
#include "core/util/DSingletonManager.h"
#include "views/window/DWindowXp.h"

namespace Zell {

DEditor::DEditor() = default;

DEditor::~DEditor() = default;

std::shared_ptr<DEditor> DEditor::Instance() {
  static std::weak_ptr<DEditor> remembered;
  static bool created = false;
  if (!created) {
    created = true;
    auto editor = std::make_shared<DEditor>();
    remembered = editor;
    DSingletonManager::Register(editor);
    editor->Init();
  }
  return remembered.lock();
}

void DEditor::InstallSwitch() {
  DAppController::SetLayoutEditorSwitch({[] {
                                           auto editor = Instance();
                                           return editor && editor->IsEnabled();
                                         },
                                         [](bool on) {
                                           if (auto editor = Instance()) editor->SetEnabled(on);
                                         }});
}

void DEditor::SetEnabled(bool enabled) {
  enabled_ = enabled;
  auto application = DAppIfCreated();
  if (!application) return;
  for (const auto& controller : application->WindowControllers()) {
    if (auto window = DCast<DWindowXp>(controller ? controller->Window() : nullptr)) window->ShowEditorOverlay(enabled);
  }
}

}  // namespace Zell
