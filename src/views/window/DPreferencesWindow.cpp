#include "views/window/DPreferencesWindow.h"

#include <algorithm>

#include "app/controller/DPreferencesController.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "views/controls/DTableView.h"
#include "views/view/DView.h"

namespace Zell {

const std::string DPreferencesWindow::kViewDNA =
    "\n"
    "\t<View Layout=\"Horizontal\" MinHeight=\"180\">\n"
    "\t\t<TableView Name=\"PrefTabTable\" Width=\"100\" VerticalScrollbar=\"0\" HorizontalScrollbar=\"0\">\n"
    "\t\t\t<Column Title=\"NAME\" Value=\"Name\">\n"
    "\t\t\t\t<View Margin.left=\"8\">\n"
    "\t\t\t\t\t<StaticText ControlSize=\"small\" Text=\"{^Name}\" MinWidth=\"90\"/>\n"
    "\t\t\t\t</View>\n"
    "\t\t\t</Column>\n"
    "\t\t</TableView>\n"
    "\t\t<View Name=\"PanelArea\"/>\n"
    "\t</View>\n";

DPreferencesWindow::DPreferencesWindow() = default;

DPreferencesWindow::~DPreferencesWindow() = default;

void DPreferencesWindow::Init() {
  DPreferencesWindowXp::Init();
  controller_ = DCreate<DDataController>();
}

void DPreferencesWindow::InstallAsPreferencesWindow() {
  DPreferencesController::SetWindowMaker([](const DXml& element) -> std::shared_ptr<DWindowBase> {
    auto window = DCreate<DPreferencesWindow>();
    window->Deserialize(element.Wrap(element.GetNode()));
    return window;
  });
}

std::shared_ptr<DBaseView> DPreferencesWindow::CreateContentView(std::shared_ptr<DXml> element) {
  DPreferencesWindowXp::CreateContentView(element);
  auto dna = DXml::Create(kViewDNA);
  if (!dna) return nullptr;
  auto frame = DCast<DBaseView>(DObjectFactory::CreateObject(dna));
  if (!frame) return nullptr;
  auto list = DCast<DTableView>(frame->FindViewByName(kPanelListName));
  auto area = DCast<DView>(frame->FindViewByName(kPanelAreaName));
  if (!list || !area) return nullptr;
  panelList_ = list;
  const auto& panels = Panels();
  for (size_t i = 0; i < panels.size(); ++i) {
    panels[i]->visible_ = i == 0;
    // Each in front of the earlier ones; only the visible one takes room.
    area->AddChild(panels[i], 0);
  }
  panelList_->content_ = controller_;
  return frame;
}

void DPreferencesWindow::Show(bool activate) {
  DPreferencesWindowXp::Show(activate);
  const auto& panels = Panels();
  if (panels.empty() || controller_->arrangedObjectsCount() != 0) return;
  for (const auto& panel : panels) controller_->Add(panel);
  controller_->selection.AddObserver(Sharable(), [this] { PanelSelectionChanged(); });
  // A panel chosen before the first show keeps its place, and its name is highlighted.
  const int shown = selectedPanel_() >= 0 && selectedPanel_() < static_cast<int>(panels.size()) ? selectedPanel_() : 0;
  SelectPanelInList(shown);
}

void DPreferencesWindow::PanelSelectionChanged() {
  auto selected = DCast<DBaseView>(controller_->SelectedObjectByIndex(0));
  if (!selected) return;
  const auto& panels = Panels();
  const auto found = std::find(panels.begin(), panels.end(), selected);
  if (found == panels.end()) return;
  const int index = static_cast<int>(found - panels.begin());
  ShowOnlyPanel(index);
  selectedPanel_ = index;
}

void DPreferencesWindow::SelectPanelInList(int index) {
  const auto& panels = Panels();
  if (index < 0 || index >= static_cast<int>(panels.size()) || controller_->arrangedObjectsCount() == 0) return;
  if (controller_->SelectedObjectByIndex(0) == panels[static_cast<size_t>(index)] &&
      controller_->selectionCount() == 1) {
    return;
  }
  controller_->selection.Set({panels[static_cast<size_t>(index)]});
}

void DPreferencesWindow::DidChangeProperty(const DProperty& property) {
  DPreferencesWindowXp::DidChangeProperty(property);
  if (&property != &selectedPanel_) return;
  ShowOnlyPanel(selectedPanel_());
  // The list follows a panel chosen from outside as well.
  SelectPanelInList(selectedPanel_());
}

}  // namespace Zell
