#pragma once
// A writer of a delivery package around an exported movie, as the export session knows it: where the
// package and the movie go, the save panel's file type and name check, clearing the old package
// before the movie is written, and writing the rest once the movie exists. The session attaches its
// progress callback for the long steps. UI thread, except WriteMetadata (the packaging thread).

#include <functional>
#include <memory>
#include <string>

#include "core/object/DObject.h"

namespace Tavrel {

class SPackager : public Zell::DObject {
 public:
  // The fraction done (0 to 1) and a flag the callee sets to cancel.
  using ProgressFunction = std::function<void(double, bool&)>;

  SPackager();
  ~SPackager() override;

  // A new settings object from the preferences, then the path.
  virtual void Initialize(const std::string& path) = 0;
  virtual void SetPath(const std::string& path) = 0;
  virtual std::string FileExtension() const = 0;
  virtual std::string FileTypeName() const = 0;
  // Before the movie is written: the package folder, empty and ready; false when it cannot be made.
  virtual bool RemoveOldPackageFolder() = 0;
  virtual std::string PackageFolderPath() const = 0;
  virtual std::string MovieFilePath() const = 0;
  // After the movie is written; true when the package is complete.
  virtual bool WriteMetadata() = 0;
  // The save panel's check of a chosen path; empty when any path will do.
  virtual std::function<bool(std::string)> NameValidator();

  // The owner is held weakly: an owner gone by the next report ends the step that reports.
  void AttachSession(std::weak_ptr<Zell::DObject> owner, ProgressFunction callback);

  std::weak_ptr<Zell::DObject> ProgressOwner;
  ProgressFunction ProgressCallback;
};

}  // namespace Tavrel
