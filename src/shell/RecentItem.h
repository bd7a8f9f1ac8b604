#pragma once
// One entry of the welcome window's list of recent files: the file's name, its path as the recent
// list holds it, and its thumbnail once one arrived. The welcome window's controller makes one per
// path and keeps it for its own life, so a path is read for a thumbnail once. UI thread only.

#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"

class RecentItem : public Zell::DObject {
 public:
  static constexpr const char* kName = "Name";
  static constexpr const char* kPath = "Path";
  static constexpr const char* kImage = "Image";

  // The last component of the path, with its extension.
  Zell::DPropertyT<std::string> name_{this, kName};
  Zell::DPropertyT<std::string> path_{this, kPath};
  // Empty until a thumbnail arrives, then an image.
  Zell::DPropertyObjectT<Zell::DObject> image_{this, kImage};
};
