#pragma once
// The portable half of the path control: a path whose levels (the path itself, then each enclosing
// folder up to the top) can be chosen; a choice becomes "ClickPath", fires "Click" and sends
// "Command". DPathControl adds the widget and the list of levels. UI thread only.

#include <string>
#include <vector>

#include "core/object/DAction.h"
#include "core/properties/DPropertyT.h"
#include "views/view/DBaseView.h"

namespace Zell {

class DPathControlXp : public DBaseView {
 public:
  static constexpr const char* kCommand = "Command";
  static constexpr const char* kPath = "Path";
  static constexpr const char* kClickPath = "ClickPath";
  static constexpr const char* kBorder = "Border";
  static constexpr const char* kClick = "Click";

  DPathControlXp();
  ~DPathControlXp() override;

  static const char* StaticType() { return "PathControl"; }
  std::string Type() const override { return StaticType(); }

  // The full paths of the levels, the path itself first; none for an empty path. Walking up stops
  // at the top ("/"), whose folder is itself, and at the "" above a relative name.
  static std::vector<std::string> PathLevels(const std::string& path);

  // In order: "ClickPath" = path, "Click" is fired, the command is performed with this control as
  // sender.
  void PathSelected(const std::string& path);

  DPropertyT<std::string> command_{this, kCommand};
  DPropertyT<std::string> path_{this, kPath};
  DPropertyT<std::string> clickPath_{this, kClickPath};
  DPropertyT<bool> border_{this, kBorder, true};
  DAction click_{this, kClick};
};

}  // namespace Zell
