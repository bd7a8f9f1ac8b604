#pragma once
// A document: one opened file, the controllers of the windows that show it and the commands that
// act on it while one of its windows is frontmost. The main window controller is always among the
// window controllers and refers back to the document. UI thread only.

#include <memory>
#include <string>

#include "app/controller/DController.h"
#include "app/controller/DWindowBase.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/values/DError.h"

namespace Zell {

class DWindowController;

class DDocumentXp : public DController {
 public:
  static constexpr const char* kPath = "Path";
  static constexpr const char* kName = "Name";
  static constexpr const char* kMainWindowController = "MainWindowController";
  static constexpr const char* kWindowControllers = "WindowControllers";

  DDocumentXp();
  ~DDocumentXp() override;

  void WillChangeProperty(const DProperty& property) override;
  void DidChangeProperty(const DProperty& property) override;

  // Records the path; an empty path is an error and changes nothing. The file system is not looked at.
  virtual DError Open(const std::string& path);

  void ShowMainWindow();
  // The main window controller's window; empty without one.
  std::shared_ptr<DWindowBase> MainWindow();

  DPropertyT<std::string> path_{this, kPath};
  DPropertyT<std::string> name_{this, kName};
  DPropertyObjectT<DWindowController> mainWindowController_{this, kMainWindowController};
  DPropertyVectorT<DWindowController> windowControllers_{this, kWindowControllers};
};

}  // namespace Zell

// The window controller class completes the types of the controller properties for every includer;
// it refers to documents itself, so it can only come after the class.
#include "app/controller/DWindowController.h"
