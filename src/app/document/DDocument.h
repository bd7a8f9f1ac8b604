#pragma once
// The document class products derive from: they open their file in Open (calling this one first)
// and create their window controllers in MakeWindowControllers. UI thread only.

#include <string>

#include "app/document/DDocumentXp.h"

namespace Zell {

class DDocument : public DDocumentXp {
 public:
  DError Open(const std::string& path) override;
  // Creates the window controllers, sets "MainWindowController" and loads the main window.
  virtual void MakeWindowControllers() = 0;
};

}  // namespace Zell
