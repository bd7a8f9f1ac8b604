/*
 * Lets framework code for windows, menus and documents run in tests without real views, keeping
 * state in members that a test can read or set directly. A FakeDocument makes a
 * FakeWindowController, whose LoadWindow creates the FakeWindow; SetFrontmost needs that window to
 * exist.
 */
#pragma once
// Stand-ins for the view toolkit's window and menu item, with the keys the framework reads, and a
// window controller and a document that use them.

#include <memory>
#include <string>
#include <vector>

#include "app/command/DMenuItemBase.h"
#include "app/controller/DWindowBase.h"
#include "app/controller/DWindowController.h"
#include "app/document/DDocument.h"
#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"

namespace tavrel::test {

class FakeWindow : public Zell::DWindowBase {
 public:
  void SetController(std::shared_ptr<Zell::DWindowController> controller) override { controller_ = controller; }
  std::shared_ptr<Zell::DWindowController> Controller() const override { return controller_.lock(); }
  void Show(bool) override { visible_ = true; }
  void Hide() override { visible_ = false; }
  // Unlike Hide, this also sets closed, which Show does not clear, so a test can tell a closed
  // window from a hidden one.
  void Close() override {
    visible_ = false;
    closed = true;
  }
  void Activate() override { ++activations; }

  Zell::DPropertyT<bool> frontmost_{this, kFrontmost};
  Zell::DPropertyT<bool> visible_{this, kVisible};
  Zell::DAction viewsLoaded_{this, kViewsLoaded};
  bool closed = false;
  int activations = 0;

 private:
  // Does not keep the controller alive; Controller() returns null once its last owner is gone.
  std::weak_ptr<Zell::DWindowController> controller_;
};

class FakeMenuItem : public Zell::DMenuItemBase {
 public:
  void ClearMenuItems() override { items_.clear(); }
  std::shared_ptr<Zell::DMenuItemBase> AddMenuItemWithTitle(const std::string& title,
                                                            const std::string& command) override {
    auto item = Zell::DCreate<FakeMenuItem>();
    item->title_ = title;
    // With an empty command the property is not assigned at all, rather than set to an empty
    // string.
    if (!command.empty()) item->command_ = command;
    items_.push_back(item);
    return item;
  }
  // Returns a copy of the list that shares the items, so a caller's list survives a later
  // ClearMenuItems.
  std::vector<std::shared_ptr<Zell::DMenuItemBase>> GetMenuItems() const override { return items_; }

  Zell::DPropertyT<std::string> title_{this, kTitle};
  Zell::DPropertyT<std::string> command_{this, kCommand};
  Zell::DPropertyT<bool> enabled_{this, kEnabled, true};
  Zell::DPropertyT<int> state_{this, kState};

 private:
  std::vector<std::shared_ptr<Zell::DMenuItemBase>> items_;
};

class FakeWindowController : public Zell::DWindowController {
 public:
  void LoadWindow() override { SetWindow(Zell::DCreate<FakeWindow>()); }
  // A test sets allowClose to false to play a controller that refuses to close.
  bool ShouldClose() override { return allowClose; }
  void ViewsLoaded() override { ++viewsLoaded; }

  std::shared_ptr<FakeWindow> FakeWin() const { return Zell::DCast<FakeWindow>(Window()); }
  // Dereferences the window without a check, so call LoadWindow first.
  void SetFrontmost(bool on) { FakeWin()->frontmost_ = on; }

  bool allowClose = true;
  int viewsLoaded = 0;
};

class FakeDocument : public Zell::DDocument {
 public:
  // A main window controller with a loaded window.
  void MakeWindowControllers() override {
    auto controller = Zell::DCreate<FakeWindowController>();
    // Loaded here, so Main()->FakeWin() can be used as soon as the controllers are made.
    controller->LoadWindow();
    mainWindowController_ = controller;
  }
  std::shared_ptr<FakeWindowController> Main() const {
    return Zell::DCast<FakeWindowController>(mainWindowController_());
  }
};

}  // namespace tavrel::test
