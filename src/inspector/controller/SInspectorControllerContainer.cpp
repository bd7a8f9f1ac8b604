// The container tab: the metadata table's items by type, the secondary files and the metadata
// editing. The commands of the table call these operations.

#include "app/workspace/DWorkspace.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxMetadata.h"
#include "views/controls/DTableView.h"

std::shared_ptr<Zell::DDataController> SInspectorController::MetadataTableContent() {
  auto table = Zell::DCast<Zell::DTableViewXp>(FindViewByName(kFileTabMetadataTable));
  return table ? table->Content() : nullptr;
}

std::shared_ptr<MoxMetadata> SInspectorController::FindMetadataItemOfType(std::uint32_t code) {
  auto content = MetadataTableContent();
  if (!content) return nullptr;
  for (const auto& object : content->arrangedObjects()) {
    auto item = Zell::DCast<MoxMetadata>(object);
    if (item && static_cast<std::uint32_t>(item->propertyType()) == code) return item;
  }
  return nullptr;
}

bool SInspectorController::IsSelectedMetadataOfType(std::uint32_t code) {
  auto content = MetadataTableContent();
  auto item = Zell::DCast<MoxMetadata>(content ? content->SelectedObjectByIndex(0) : nullptr);
  return item && static_cast<std::uint32_t>(item->propertyType()) == code;
}

void SInspectorController::RevealClickPath(const std::shared_ptr<Zell::DObject>& control) {
  if (!control) return;
  const std::string path = control->AsStringForKeyPath(Zell::DPathControlXp::kClickPath);
  if (!path.empty()) Zell::DWorkspace::ShowInFilesystem(path);
}

void SInspectorController::AssetDirectoryClicked() { RevealClickPath(assetDirectoryControl_()); }

// --- Operations of the tab's commands, which the tab's own build fills in ---

void SInspectorController::RemoveSecondaryAudio() {}

void SInspectorController::ShowSecondaryAudioInFilesystem() {}

void SInspectorController::CopySecondaryAudioUrlsToClipboard() {}

void SInspectorController::RemoveSecondarySubtitles() {}

void SInspectorController::ShowSecondarySubtitlesInFilesystem() {}

void SInspectorController::CopySecondarySubtitleUrlsToClipboard() {}

void SInspectorController::ShowXmlMetadata() {}

void SInspectorController::ShowHtmlMetadata() {}

void SInspectorController::ShowUrlMetadata() {}

void SInspectorController::AddContainerMetadata() {}

void SInspectorController::RemoveContainerMetadata() {}
