#include "app/panels/DFilePanel.h"

#include <QFileDialog>
#include <QStringList>

#include "app/application/PlainText.h"
#include "app/application/QStringConversion.h"
#include "core/object/DChangeBatch.h"
#include "core/util/DPath.h"

namespace Zell {
namespace {

DFilePanel::DialogScript& Script() {
  static DFilePanel::DialogScript script;
  return script;
}

// The dialog with the validator's proxy: before it closes on a confirmed path it asks the
// request's acceptPath, which holds the panel weakly; a refusal keeps the dialog open.
class DFilePanelProxy : public QFileDialog {
 public:
  explicit DFilePanelProxy(std::function<bool(const std::string&)> acceptPath) : acceptPath_(std::move(acceptPath)) {}

  void accept() override {
    const QStringList files = selectedFiles();
    if (acceptPath_ && !files.isEmpty() && !acceptPath_(FromQString(files.first()))) return;
    QFileDialog::accept();
  }

 private:
  std::function<bool(const std::string&)> acceptPath_;
};

}  // namespace

DFilePanel::DialogScript DFilePanel::SetDialogScript(DialogScript script) {
  DialogScript previous = std::move(Script());
  Script() = std::move(script);
  return previous;
}

DFilePanelRequest DFilePanel::OpenRequest(bool several) const {
  DFilePanelRequest request;
  request.kind = several ? DFilePanelRequest::Kind::kOpenFiles : DFilePanelRequest::Kind::kOpenFile;
  // The several-files panel keeps the platform's caption.
  if (!several) request.caption = Title();
  request.nameFilters = QtNameFilters();
  request.startFolder = RememberedFolder();
  return request;
}

DFilePanelRequest DFilePanel::SaveRequest(const std::string& suggested) {
  DFilePanelRequest request;
  request.kind = DFilePanelRequest::Kind::kSaveFile;
  request.caption = Title();
  request.nameFilters = QtNameFilters();
  request.proposedName = DPath::FilenameWithoutExtension(suggested);
  const std::string extension = DPath::Extension(suggested);
  if (!extension.empty()) {
    request.defaultSuffix = extension;
    // Only a filter whose whole extension list is this extension is chosen.
    for (size_t i = 0; i < Filters().size(); ++i) {
      if (Filters()[i].second == extension) {
        request.selectedNameFilter = request.nameFilters[i];
        break;
      }
    }
  }
  const std::string folder = DPath::Folder(suggested);
  if (!folder.empty() && folder != suggested && DPath::IsFolder(folder)) request.startFolder = folder;
  request.confirmOverwrite = true;
  // The dialog holds the panel weakly; a panel that is gone accepts the path unasked. A panel no
  // shared pointer owns is asked directly: the modal dialog ends before SaveFile returns.
  if (const std::shared_ptr<DSharable> owner = weak_from_this().lock()) {
    const std::weak_ptr<DFilePanel> weak = std::static_pointer_cast<DFilePanel>(owner);
    request.acceptPath = [weak](const std::string& path) {
      const std::shared_ptr<DFilePanel> panel = weak.lock();
      return !panel || panel->ValidatePath(path);
    };
  } else {
    request.acceptPath = [this](const std::string& path) { return ValidatePath(path); };
  }
  return request;
}

void DFilePanel::ConfigureDialog(QFileDialog& dialog, const DFilePanelRequest& request) {
  // Qt's own dialog: the same on every desktop, and it lets the validator hold it open.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (!request.caption.empty()) dialog.setWindowTitle(PlainWindowTitle(request.caption));
  switch (request.kind) {
    case DFilePanelRequest::Kind::kOpenFile:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
      break;
    case DFilePanelRequest::Kind::kOpenFiles:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFiles);
      break;
    case DFilePanelRequest::Kind::kSaveFile:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
      break;
  }
  QStringList filters;
  for (const std::string& filter : request.nameFilters) filters << ToQString(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.selectedNameFilter.empty()) dialog.selectNameFilter(ToQString(request.selectedNameFilter));
  if (!request.startFolder.empty()) dialog.setDirectory(ToQString(request.startFolder));
  if (!request.defaultSuffix.empty()) dialog.setDefaultSuffix(ToQString(request.defaultSuffix));
  if (!request.proposedName.empty()) dialog.selectFile(ToQString(request.proposedName));
}

DFilePanelAnswer DFilePanel::RunDialog(const DFilePanelRequest& request) {
  if (Script()) return Script()(request);
  DFilePanelProxy dialog(request.acceptPath);
  ConfigureDialog(dialog, request);
  DFilePanelAnswer answer;
  // The windows behind the panel go on refreshing, also when it was asked for inside a notification.
  DChangeBatchSuspension suspension;
  if (dialog.exec() != QDialog::Accepted) return answer;
  for (const QString& file : dialog.selectedFiles()) answer.paths.push_back(FromQString(file));
  answer.confirmed = !answer.paths.empty();
  return answer;
}

void DFilePanel::OpenFile(PathCompletion completion) {
  const DFilePanelAnswer answer = RunDialog(OpenRequest(false));
  if (answer.confirmed && !answer.paths.empty()) {
    const std::string path = answer.paths.front();
    RememberFolderOf(path);
    if (completion) completion(true, path);
    return;
  }
  if (completion) completion(false, std::string());
}

void DFilePanel::OpenFiles(PathsCompletion completion) {
  const DFilePanelAnswer answer = RunDialog(OpenRequest(true));
  if (answer.confirmed && !answer.paths.empty()) {
    RememberFolderOf(answer.paths.front());
    if (completion) completion(true, answer.paths);
    return;
  }
  if (completion) completion(false, {});
}

void DFilePanel::SaveFile(const std::string& suggested, PathCompletion completion) {
  const DFilePanelAnswer answer = RunDialog(SaveRequest(suggested));
  if (answer.confirmed && !answer.paths.empty()) {
    if (completion) completion(true, answer.paths.front());
    return;
  }
  if (completion) completion(false, std::string());
}

}  // namespace Zell
