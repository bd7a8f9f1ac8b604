#pragma once
// The portable half of a file panel: the configuration of a modal open or save dialog (caption,
// file-type filters, the preference key that remembers an open panel's folder, a validator for save
// paths) and the rules that turn it into dialog settings. DFilePanel runs the dialog. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/object/DSharable.h"

namespace Zell {

class DObject;

class DFilePanelXp : public DSharable {
 public:
  using Filter = std::pair<std::string, std::string>;  // description, comma-separated extensions
  using Validator = std::function<bool(std::string)>;
  using PathCompletion = std::function<void(bool, std::string)>;
  using PathsCompletion = std::function<void(bool, std::vector<std::string>)>;

  void AddFilter(const std::string& description, const std::string& extensions);
  void SetTitle(const std::string& title) { title_ = title; }
  // For open panels: the key of the preference that holds the folder to start in.
  void SetInitialName(const std::string& name) { initialName_ = name; }
  void SetValidator(Validator validator) { validator_ = std::move(validator); }
  // True without a validator, else the validator's answer.
  bool ValidatePath(const std::string& path) const;

  // Each runs a modal dialog and calls its completion exactly once before returning: (true, the
  // chosen path or paths) when confirmed, (false, empty) when cancelled. An empty completion is
  // not called.
  virtual void OpenFile(PathCompletion completion) = 0;
  virtual void OpenFiles(PathsCompletion completion) = 0;
  virtual void SaveFile(const std::string& suggested, PathCompletion completion) = 0;

  // The filter text in the form "Subtitle Files|*.scc;*.itt|All Files|*.*".
  std::string CreateFilter() const;
  // The same filters as Qt name filters ("Subtitle Files (*.scc *.itt);;All Files (*)"), one entry
  // per filter. An extension "*" becomes Qt's "*", which also shows files without an extension.
  std::vector<std::string> QtNameFilters() const;

  // The object that holds the remembered folders; the application's preferences unless set.
  void SetPreferences(std::shared_ptr<DObject> preferences) { preferences_ = std::move(preferences); }
  std::shared_ptr<DObject> Preferences() const;

  const std::vector<Filter>& Filters() const { return filters_; }
  const std::string& Title() const { return title_; }
  const std::string& InitialName() const { return initialName_; }

 protected:
  // The remembered folder of an open panel when it still exists, else "".
  std::string RememberedFolder() const;
  // Stores the folder of path under the initial name (both must be non-empty).
  void RememberFolderOf(const std::string& path);

 private:
  std::vector<Filter> filters_;
  std::string title_;
  std::string initialName_;
  Validator validator_;
  std::shared_ptr<DObject> preferences_;
};

}  // namespace Zell
