#pragma once
// A file panel on Qt: runs QFileDialog modally for the three operations. Tests replace the dialog
// with a script that plays the user's part. UI thread only.

#include <functional>

#include "app/panels/DFilePanelRequest.h"
#include "app/panels/DFilePanelXp.h"

class QFileDialog;

namespace Zell {

class DFilePanel : public DFilePanelXp {
 public:
  void OpenFile(PathCompletion completion) override;
  void OpenFiles(PathsCompletion completion) override;
  void SaveFile(const std::string& suggested, PathCompletion completion) override;

  // The dialog request of each operation, as the operation builds it.
  DFilePanelRequest OpenRequest(bool several) const;
  DFilePanelRequest SaveRequest(const std::string& suggested);

  // Replaces the modal dialog for every panel (tests); an empty script restores QFileDialog.
  using DialogScript = std::function<DFilePanelAnswer(const DFilePanelRequest&)>;
  static DialogScript SetDialogScript(DialogScript script);

  // Applies a request to a Qt dialog (the part of running it that needs no user).
  static void ConfigureDialog(QFileDialog& dialog, const DFilePanelRequest& request);

 private:
  static DFilePanelAnswer RunDialog(const DFilePanelRequest& request);
};

}  // namespace Zell
