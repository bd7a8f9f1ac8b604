// The container tab: the metadata table's items by type, the secondary files, the metadata editing
// with its add dialog, and the display of one item in the browser. The commands of the table call
// these operations.

#include <algorithm>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/workspace/DWorkspace.h"
#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "document/model/SDocumentModel.h"
#include "inspector/controller/SInspectorController.h"
#include "inspector/metadata/SAddMetadataController.h"
#include "inspector/metadata/SMetadataDisplayFile.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"
#include "views/controls/DTableView.h"
#include "views/window/DWindow.h"

namespace {

// Reads and edits the container's metadata and the lists of secondary files. Metadata items are
// found through the table's content, so order and selection are those the user sees; showing one
// writes its value to a file and opens that, while a URL goes straight to the browser. Adding
// takes two steps: ShowAddMetadataDialog opens the dialog, and AddMetadataDialogEnded takes over
// the selection when the add button ends it. Adding and removing both finish with UpdateMetadata,
// which brings the list of addable keys up to date.
constexpr std::uint32_t kXmlItem = static_cast<std::uint32_t>(MoxMetadata::PropertyTypeEnum::Xml);
constexpr std::uint32_t kHtmlItem = static_cast<std::uint32_t>(MoxMetadata::PropertyTypeEnum::Html);

// The list less every element that is one of the selected objects (the very object, not an equal
// path), written back in one change.
void RemoveSelected(Zell::DPropertyVectorT<MoxAsset>& list, const std::shared_ptr<Zell::DDataController>& controller) {
  if (!controller) return;
  auto remaining = list();
  for (const auto& selected : controller->selection())
    remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                                   [&](const std::shared_ptr<MoxAsset>& asset) { return asset == selected; }),
                    remaining.end());
  // Written even when nothing was selected; the list then has the same elements as before.
  list = remaining;
}

// Each selected file's path to the operation, in selection order; other objects are skipped.
void ForEachSelectedPath(const std::shared_ptr<Zell::DDataController>& controller,
                         void (*operation)(const std::string&)) {
  // The operation is a plain function pointer, so the workspace functions can be passed as they
  // are, and it runs once per file: three selected files mean three calls.
  if (!controller) return;
  for (const auto& selected : controller->selection())
    if (auto asset = Zell::DCast<MoxAsset>(selected)) operation(asset->path());
}

}  // namespace

// Null when the view is not found or is not a table. Callers treat that as a table without items,
// which also leaves the show commands disabled.
std::shared_ptr<Zell::DDataController> SInspectorController::MetadataTableContent() {
  auto table = Zell::DCast<Zell::DTableViewXp>(FindViewByName(kFileTabMetadataTable));
  return table ? table->Content() : nullptr;
}

// Returns the first item of the type in the table's arranged order, so sorting the table can
// change which of several is found.
std::shared_ptr<MoxMetadata> SInspectorController::FindMetadataItemOfType(std::uint32_t code) {
  auto content = MetadataTableContent();
  if (!content) return nullptr;
  for (const auto& object : content->arrangedObjects()) {
    auto item = Zell::DCast<MoxMetadata>(object);
    if (item && static_cast<std::uint32_t>(item->propertyType()) == code) return item;
  }
  return nullptr;
}

// Only the first selected item counts; a matching item further down the selection does not make
// this true.
bool SInspectorController::IsSelectedMetadataOfType(std::uint32_t code) {
  auto content = MetadataTableContent();
  auto item = Zell::DCast<MoxMetadata>(content ? content->SelectedObjectByIndex(0) : nullptr);
  return item && static_cast<std::uint32_t>(item->propertyType()) == code;
}

// The path is read from the control at the moment of the call. An empty one means there is no
// place to show, and nothing opens.
void SInspectorController::RevealClickPath(const std::shared_ptr<Zell::DObject>& control) {
  if (!control) return;
  const std::string path = control->AsStringForKeyPath(Zell::DPathControlXp::kClickPath);
  if (!path.empty()) Zell::DWorkspace::ShowInFilesystem(path);
}

// Takes the same route as the path control command, but with the controller's own directory
// control as the sender.
void SInspectorController::AssetDirectoryClicked() { RevealClickPath(assetDirectoryControl_()); }

// --- Secondary files ---

void SInspectorController::RemoveSecondaryAudio() {
  // Without a document or its model nothing happens; the same holds for the other operations on
  // secondary files below.
  auto document = CurrentDocument();
  if (auto model = document ? document->documentModel() : nullptr)
    RemoveSelected(model->secondaryAudio, model->secondaryAudioController());
}

void SInspectorController::ShowSecondaryAudioInFilesystem() {
  auto document = CurrentDocument();
  if (auto model = document ? document->documentModel() : nullptr)
    ForEachSelectedPath(model->secondaryAudioController(), &Zell::DWorkspace::ShowInFilesystem);
}

void SInspectorController::CopySecondaryAudioUrlsToClipboard() {
  auto document = CurrentDocument();
  // Each copy replaces the clipboard: the last selected file's address stays.
  if (auto model = document ? document->documentModel() : nullptr)
    ForEachSelectedPath(model->secondaryAudioController(), &Zell::DWorkspace::CopyPathToClipboard);
}

void SInspectorController::RemoveSecondarySubtitles() {
  auto document = CurrentDocument();
  if (auto model = document ? document->documentModel() : nullptr)
    RemoveSelected(model->secondarySubtitles, model->secondarySubtitleController());
}

void SInspectorController::ShowSecondarySubtitlesInFilesystem() {
  auto document = CurrentDocument();
  if (auto model = document ? document->documentModel() : nullptr)
    ForEachSelectedPath(model->secondarySubtitleController(), &Zell::DWorkspace::ShowInFilesystem);
}

void SInspectorController::CopySecondarySubtitleUrlsToClipboard() {
  auto document = CurrentDocument();
  if (auto model = document ? document->documentModel() : nullptr)
    ForEachSelectedPath(model->secondarySubtitleController(), &Zell::DWorkspace::CopyPathToClipboard);
}

// --- Metadata display ---

std::string SInspectorController::MetadataFileName(const char* suffix) {
  // Asks for the application only if it already exists, so building a name does not create one.
  // Without it the name is just the suffix.
  auto application = Zell::DAppIfCreated();
  return (application ? application->identifier_() : std::string()) + suffix;
}

// True means that the file was written and handed over for opening, not that a browser displayed
// it.
bool SInspectorController::OpenMetadataInBrowser(const std::shared_ptr<MoxMetadata>& item,
                                                 const std::string& fileName) {
  if (!item) return false;
  const std::string path = SMetadataDisplayFile::Write(fileName, item->AsStringForKeyPath(MoxMetadata::kValueKey));
  // An empty path is how a failed write is reported; stopping here keeps an empty path from being
  // opened.
  if (path.empty()) return false;
  // Our own file, opened as a local file; the browser takes only web addresses.
  Zell::DWorkspace::OpenLocalFile(path);
  return true;
}

// Shows the first selected item whatever its type. False, for no selection or a failed write,
// tells the caller to try its fallback.
bool SInspectorController::ShowSelectedMetadataItem(const std::string& fileName) {
  auto content = MetadataTableContent();
  auto item = Zell::DCast<MoxMetadata>(content ? content->SelectedObjectByIndex(0) : nullptr);
  return item && OpenMetadataInBrowser(item, fileName);
}

// The result says whether an item was found. It is true even if the file could not be written,
// unlike that of ShowSelectedMetadataItem.
bool SInspectorController::ShowMetadataItemOfType(std::uint32_t code, const std::string& fileName) {
  auto item = FindMetadataItemOfType(code);
  if (!item) return false;
  OpenMetadataInBrowser(item, fileName);
  return true;
}

// The selection has priority; only if it cannot be shown is the table's first XML item used. With
// the third row selected and an XML item in the first, the third is shown. ShowHtmlMetadata
// follows the same order.
void SInspectorController::ShowXmlMetadata() {
  const std::string fileName = MetadataFileName(SMetadataDisplayFile::kXmlSuffix);
  if (!ShowSelectedMetadataItem(fileName)) ShowMetadataItemOfType(kXmlItem, fileName);
}

void SInspectorController::ShowHtmlMetadata() {
  const std::string fileName = MetadataFileName(SMetadataDisplayFile::kHtmlSuffix);
  if (!ShowSelectedMetadataItem(fileName)) ShowMetadataItemOfType(kHtmlItem, fileName);
}

void SInspectorController::ShowUrlMetadata() {
  auto content = MetadataTableContent();
  // There is no fallback to another item here, which is why the command's enable test demands a
  // selected URL item.
  auto item = content ? content->SelectedObjectByIndex(0) : nullptr;
  if (!item) return;
  // An address from the media file: only http and https reach the browser.
  const std::string value = item->AsStringForKeyPath(MoxMetadata::kValueKey);
  if (!value.empty()) Zell::DWorkspace::OpenWithBrowser(value);
}

// --- Metadata editing ---

void SInspectorController::AddContainerMetadata() {
  // Refreshed before the dialog opens, so that it offers the keys that can be added now.
  if (auto asset = PresentationAsset()) asset->UpdateMetadata();
  ShowAddMetadataDialog();
}

void SInspectorController::RemoveContainerMetadata() {
  auto asset = PresentationAsset();
  auto metadata = asset ? asset->metadataController() : nullptr;
  // A null asset leads to a null controller, so this one test also covers the use of asset below.
  if (!metadata) return;
  metadata->RemoveSelectedObjects();
  // The removed keys can be added again.
  asset->UpdateMetadata();
}

void SInspectorController::ShowAddMetadataDialog() {
  // Each showing gets a new dialog controller, so no selection carries over from an earlier one.
  auto dialog = Zell::DCreate<SAddMetadataController>();
  addMetadataDialog_ = dialog;
  auto presentation = presentation_();
  if (!presentation) return;
  // Set before the alert runs, because the dialog needs its presentation by the time it is
  // displayed.
  dialog->presentation = presentation;
  auto window = Zell::DCast<Zell::DWindowXp>(Window());
  if (!window) return;
  window->frontmost_ = true;
  std::weak_ptr<SInspectorController> weak = weakSelf_;
  // The answer arrives through this callback. It holds the controller weakly, so an alert that
  // ends after the controller has gone changes nothing.
  window->RunCustomAlert(Zell::Localize("Add Metadata"), dialog, [weak](std::string button) {
    if (auto self = weak.lock()) self->AddMetadataDialogEnded(button);
  });
}

void SInspectorController::AddMetadataDialogEnded(const std::string& button) {
  // Any other button, or an unknown name, leaves the metadata as it was.
  if (button != SAddMetadataController::kAddButton) return;
  auto asset = PresentationAsset();
  auto available = asset ? asset->availableMetadataController() : nullptr;
  auto metadata = asset ? asset->metadataController() : nullptr;
  // The asset is looked up again rather than kept from the opening of the dialog, since the
  // presentation can have changed in between. As in RemoveContainerMetadata, the test also covers
  // a null asset.
  if (!available || !metadata) return;
  // All selected items are added before the single refresh below, so the list they are chosen from
  // is not updated in the middle of the loop.
  for (const auto& item : available->selection()) metadata->Add(item);
  // The added keys leave the list of those that can be added.
  asset->UpdateMetadata();
}
