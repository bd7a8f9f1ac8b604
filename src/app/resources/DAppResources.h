#pragma once
// The registry of the resource files that ship beside the program: an ordered list of folders
// ("xml", then "images"), files read from the first folder that holds them, and three caches kept
// for the life of the program: the image sets by name, the view templates by name and the GUI
// documents in which windows, menu bars and key bindings are found by tag. The registry hands out
// DXml elements, which share their document and stay valid on their own. UI thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DSharable.h"

namespace Zell {

class DObject;
class DXml;

class DAppResources : public DSharable {
 public:
  // Image sets are made by the view toolkit, which sits above this library: it installs the
  // creator that turns one element of an "ImageSetList" into an image set (an object with "Name").
  // Without a creator no image set is registered.
  using ImageSetCreator = std::function<std::shared_ptr<DObject>(const std::shared_ptr<DXml>& element)>;
  static void SetImageSetCreator(ImageSetCreator creator);

  DAppResources();
  ~DAppResources() override;

  // Appends the folder to the search list; the folder added first wins when several hold a name.
  void AddDirectory(const std::string& path);
  const std::vector<std::string>& Directories() const { return directories_; }

  // True for a name that stays inside the folder it is looked up in: not empty, no "/" or "\\"
  // (templates written elsewhere use it as a separator) and no "..". Every lookup refuses other names,
  // logging "Refused resource name %s", so a template or image set cannot reach files outside.
  static bool IsResourceName(const std::string& name);

  // The path of the name in the first folder where something (file or folder) exists; "" when none.
  std::string FindResourcePath(const std::string& name) const;
  // As FindResourcePath, trying name and then sub/name inside each folder in turn.
  std::string FindPathByName(const std::string& name, const std::string& sub) const;
  // The whole file, bytes unchanged; "" when no folder holds it as a regular file. A missing name is
  // logged only when asked; one that cannot be opened (a folder, say) always.
  std::string ReadResourceString(const std::string& name, bool logWhenMissing) const;
  // The parsed file: an empty document when it is missing or empty, null when it does not parse.
  std::shared_ptr<DXml> ReadXmlResource(const std::string& name) const;

  void LoadImageSets(const std::string& name);
  void AddImageSets(const std::shared_ptr<DXml>& document);
  void LoadViewTemplates(const std::string& name);
  // Keeps the document (an empty one too) as a GUI document and registers its view templates; the
  // template loaded last wins a name.
  void AddViewTemplates(const std::shared_ptr<DXml>& document);

  // The image set stored under the name (the view toolkit's image-set class), null when none.
  std::shared_ptr<DObject> FindImageSetByName(const std::string& name) const;
  std::shared_ptr<DXml> FindViewTemplate(const std::string& name) const;
  // The index-th element with the tag among the children of the GUI documents' "gui" elements,
  // counted across the documents in load order.
  std::shared_ptr<DXml> FindXmlByTag(const std::string& tag, std::uint32_t index) const;
  // The first element with the tag whose "Name" equals the name; the document loaded first wins.
  std::shared_ptr<DXml> FindXmlByTagAndName(const std::string& tag, const std::string& name) const;
  void ClearViewTemplates();

 private:
  // Visits the children of every GUI document's "gui" element in load and document order until
  // the visitor returns true; returns that child.
  std::shared_ptr<DXml> FindGuiChild(const std::function<bool(const std::shared_ptr<DXml>&)>& matches) const;

  std::vector<std::string> directories_;
  std::map<std::string, std::shared_ptr<DObject>> imageSets_;
  std::map<std::string, std::shared_ptr<DXml>> viewTemplates_;
  std::vector<std::shared_ptr<DXml>> guiDocuments_;
};

// The view template of the application's registry, null when there is none or the application's
// registry is gone. The object factory resolves template names through it.
std::shared_ptr<DXml> FindAppViewTemplate(const std::string& name);

}  // namespace Zell
