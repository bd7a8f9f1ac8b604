#pragma once
// The preferences window (the "PreferencesWindow" element of the GUI documents): a list of the
// panel names on the left and, on the right, the panel area showing one panel at a time. Choosing a
// name shows its panel; setting "SelectedPanel" shows that panel and highlights its name. The
// list's rows are the panels, held by the window's data controller from the first show on.
// UI thread only.

#include <memory>
#include <string>

#include "core/util/DDataController.h"
#include "views/window/DPreferencesWindowXp.h"

namespace Zell {

class DTableView;
class DView;

class DPreferencesWindow : public DPreferencesWindowXp {
 public:
  // The frame around the panels: the list "PrefTabTable" and the panel area "PanelArea".
  static const std::string kViewDNA;
  static constexpr const char* kPanelListName = "PrefTabTable";
  static constexpr const char* kPanelAreaName = "PanelArea";

  DPreferencesWindow();
  ~DPreferencesWindow() override;

  // The window's Init, then the data controller.
  void Init() override;
  void DidChangeProperty(const DProperty& property) override;
  // The window's show; the first time the list is filled and the panel of "SelectedPanel" chosen.
  void Show(bool activate) override;
  // The panels, then the frame with the panels in the panel area (only the first visible); empty
  // when the frame lacks the list or the area.
  std::shared_ptr<DBaseView> CreateContentView(std::shared_ptr<DXml> element) override;

  // Makes preferences controllers build their window as this class.
  static void InstallAsPreferencesWindow();

  const std::shared_ptr<DTableView>& PanelList() const { return panelList_; }
  const std::shared_ptr<DDataController>& PanelController() const { return controller_; }

 private:
  // The chosen panel shown and counted in "SelectedPanel".
  void PanelSelectionChanged();
  // The list's selection is the panel at the index.
  void SelectPanelInList(int index);

  std::shared_ptr<DTableView> panelList_;
  std::shared_ptr<DDataController> controller_;
};

}  // namespace Zell
