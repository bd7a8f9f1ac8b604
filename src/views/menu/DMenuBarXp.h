#pragma once
// The portable half of a window's menu bar: the top-level menus in bar order, read from a "MenuBar"
// resource element whose "MenuItem" children are the menus. Every item of every menu shares one
// handler, through which the application validates the entries before a menu opens and performs
// their commands. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "views/menu/DMenuItemXp.h"

namespace Zell {

class DMenuItem;

class DMenuBarXp : public DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kMenuBarTag = "MenuBar";

  DMenuBarXp();
  ~DMenuBarXp() override;

  static const char* StaticType() { return "MenuBar"; }
  std::string Type() const override { return StaticType(); }

  // The menus are read by Deserialize, not made into child objects.
  bool AllowsChildren() const override { return false; }
  // The attributes, then one menu for each "MenuItem" child; false (nothing more read) when the
  // attributes cannot be read.
  bool Deserialize(std::shared_ptr<DXml> element) override;

  // Installs the bar's handler on the menu's whole tree and appends it.
  virtual void AddMenu(std::shared_ptr<DMenuItem> menu);
  virtual std::vector<std::shared_ptr<DMenuItem>> Menus() const { return menus_; }
  virtual void AddMenus(std::vector<std::shared_ptr<DMenuItem>> menus);

  // The first entry below the top-level menus whose "Command" is the name, depth first in menu
  // order; the menus' own commands are not compared.
  std::shared_ptr<DMenuItem> FindMenuItemByCommand(const std::string& command) const;
  // The bar's handler: validation and performing go to the application, when there is one.
  static void PerformMenuItemCommand(std::shared_ptr<DMenuItem> item, DMenuItemXp::Action action);

  DPropertyT<std::string> name_{this, kName};

 private:
  std::vector<std::shared_ptr<DMenuItem>> menus_;
};

}  // namespace Zell
