/*
 * Finds resource files by bare name in an ordered list of folders, parses them and registers what
 * they hold. A load runs from name to path to text to document, and from there to image sets made
 * by an installed creator, or to view templates. GUI documents are also kept whole for later
 * searches by tag. Folders must be added before a load that needs them, and the creator before
 * image sets are added, since nothing is retried later.
 */
#include "app/resources/DAppResources.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/ReadRegularFile.h"
#include "core/object/DObject.h"
#include "core/util/DPath.h"
#include "core/util/Log.h"
#include "core/xml/DXml.h"

namespace Zell {
namespace {

// One slot serves every registry. The static is built on first use, so the creator can be
// installed before any registry exists.
DAppResources::ImageSetCreator& ImageSetCreatorSlot() {
  static DAppResources::ImageSetCreator creator;
  return creator;
}

bool AcceptResourceName(const std::string& name) {
  if (DAppResources::IsResourceName(name)) return true;
  Log("Refused resource name %s", name.c_str());
  return false;
}

// Calls the visitor with each element child of the node in document order; stops when it returns true.
template <typename Visit>
std::shared_ptr<DXml> FirstElementChild(const std::shared_ptr<DXml>& parent, Visit&& visit) {
  // A null parent counts as having no children, so callers can pass the result of ChildByTag
  // unchecked.
  if (!parent || parent->GetNode() == nullptr) return nullptr;
  for (auto* child = parent->GetNode()->first_node(); child; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    auto element = parent->Wrap(child);
    if (visit(element)) return element;
  }
  return nullptr;
}

}  // namespace

void DAppResources::SetImageSetCreator(ImageSetCreator creator) { ImageSetCreatorSlot() = std::move(creator); }

DAppResources::DAppResources() = default;
DAppResources::~DAppResources() = default;

void DAppResources::AddDirectory(const std::string& path) { directories_.push_back(path); }

bool DAppResources::IsResourceName(const std::string& name) {
  // The ".." test is on the text alone: "menu.xml" passes, while "a..b.xml" is refused although it
  // has no separator.
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

std::string DAppResources::FindResourcePath(const std::string& name) const {
  if (!AcceptResourceName(name)) return std::string();
  for (const auto& folder : directories_) {
    std::string path = DPath::Combine(folder, name);
    if (DPath::Exists(path)) return path;
  }
  return std::string();
}

std::string DAppResources::FindPathByName(const std::string& name, const std::string& sub) const {
  if (!AcceptResourceName(name)) return std::string();
  const std::string inSub = DPath::Combine(sub, name);
  // Both places are tried in one folder before the next: with folders A and B, A/sub/name wins
  // over B/name.
  for (const auto& folder : directories_) {
    std::string path = DPath::Combine(folder, name);
    if (DPath::Exists(path)) return path;
    path = DPath::Combine(folder, inSub);
    if (DPath::Exists(path)) return path;
  }
  return std::string();
}

std::string DAppResources::ReadResourceString(const std::string& name, bool logWhenMissing) const {
  const std::string path = FindResourcePath(name);
  if (path.empty()) {
    if (logWhenMissing) Log("Cannot find resource %s\n", name.c_str());
    return std::string();
  }
  std::string contents;
  // The path exists at this point but may be a folder, so this failure is logged whatever
  // logWhenMissing says.
  if (!ReadRegularFile(path, contents)) {
    Log("Cannot open resource %s\n", name.c_str());
    return std::string();
  }
  return contents;
}

std::shared_ptr<DXml> DAppResources::ReadXmlResource(const std::string& name) const {
  // A missing file gives empty text and so an empty document, which leaves null to mean that the
  // text did not parse.
  return DXml::Create(ReadResourceString(name, false));
}

void DAppResources::LoadImageSets(const std::string& name) { AddImageSets(ReadXmlResource(name)); }

void DAppResources::AddImageSets(const std::shared_ptr<DXml>& document) {
  if (!document) return;
  auto list = document->ChildByTag("ImageSetList");
  if (!list) return;
  const auto& creator = ImageSetCreatorSlot();
  if (!creator) return;
  // Every element child is an image set whatever its tag; text nodes are skipped.
  FirstElementChild(list, [&](const std::shared_ptr<DXml>& element) {
    if (element->Tag().empty()) return false;
    // An element the creator makes nothing of is skipped; a later set with the same name replaces
    // the earlier one. Returning false keeps the walk going to the last element.
    if (auto set = creator(element)) imageSets_[set->AsStringForKeyPath("Name")] = set;
    return false;
  });
}

void DAppResources::LoadViewTemplates(const std::string& name) { AddViewTemplates(ReadXmlResource(name)); }

void DAppResources::AddViewTemplates(const std::shared_ptr<DXml>& document) {
  if (!document) return;
  // Kept before its content is looked at, so a document without view templates still serves the
  // searches by tag.
  guiDocuments_.push_back(document);
  auto gui = document->ChildByTag("gui");
  FirstElementChild(gui, [&](const std::shared_ptr<DXml>& group) {
    if (group->Tag() != "ViewTemplates") return false;
    FirstElementChild(group, [&](const std::shared_ptr<DXml>& view) {
      const std::string templateName = view->Attribute("ViewTemplate");
      // The map holds the element itself, not a copy, so every lookup of this name returns the
      // same one.
      if (!templateName.empty()) viewTemplates_[templateName] = view;
      return false;
    });
    return false;
  });
}

std::shared_ptr<DObject> DAppResources::FindImageSetByName(const std::string& name) const {
  auto found = imageSets_.find(name);
  return found == imageSets_.end() ? nullptr : found->second;
}

std::shared_ptr<DXml> DAppResources::FindViewTemplate(const std::string& name) const {
  auto found = viewTemplates_.find(name);
  return found == viewTemplates_.end() ? nullptr : found->second;
}

std::shared_ptr<DXml> DAppResources::FindGuiChild(
    const std::function<bool(const std::shared_ptr<DXml>&)>& matches) const {
  for (const auto& document : guiDocuments_) {
    if (auto found = FirstElementChild(document->ChildByTag("gui"), matches)) return found;
  }
  return nullptr;
}

std::shared_ptr<DXml> DAppResources::FindXmlByTag(const std::string& tag, std::uint32_t index) const {
  // Captured by reference so that the count carries on from one document to the next: with index 2
  // and two matches in the first document, it falls to 0 there and the first match in the second
  // is returned.
  std::uint32_t remaining = index;
  return FindGuiChild([&](const std::shared_ptr<DXml>& child) {
    if (child->Tag() != tag) return false;
    if (remaining == 0) return true;
    --remaining;
    return false;
  });
}

std::shared_ptr<DXml> DAppResources::FindXmlByTagAndName(const std::string& tag, const std::string& name) const {
  return FindGuiChild(
      [&](const std::shared_ptr<DXml>& child) { return child->Tag() == tag && child->Attribute("Name") == name; });
}

// The GUI documents and image sets stay, so FindXmlByTag still finds elements after this.
void DAppResources::ClearViewTemplates() { viewTemplates_.clear(); }

std::shared_ptr<DXml> FindAppViewTemplate(const std::string& name) {
  // A lookup never creates the application.
  auto application = DAppIfCreated();
  auto resources = application ? application->Resources() : nullptr;
  return resources ? resources->FindViewTemplate(name) : nullptr;
}

}  // namespace Zell
