/*
 * Finds a creator by type name, makes the object and lets it read its own element. CreateObject
 * resolves the tag through the template lookup, and the Deserialize it calls comes back to
 * CreateObject for child elements. The registry and the three installed hooks are process-wide and
 * unlocked, so they must be in place before anything depends on them. A hook that is not installed
 * counts as nothing found or nothing to do.
 */
#include "core/xml/DObjectFactory.h"

#include <map>
#include <utility>

#include "core/util/Log.h"

namespace Zell {
namespace {

std::map<std::string, DObjectFactory::Creator>& Registry() {
  // Built on first use, so a registration made during static initialisation already finds the map
  // constructed.
  static std::map<std::string, DObjectFactory::Creator> registry;
  return registry;
}

std::function<void()>& ViewTypeRegistration() {
  static std::function<void()> registration;
  return registration;
}

DObjectFactory::ViewCreator& ViewMaker() {
  static DObjectFactory::ViewCreator creator;
  return creator;
}

DObjectFactory::TemplateLookup& Lookup() {
  static DObjectFactory::TemplateLookup lookup;
  return lookup;
}

// Creation recurses through Deserialize into the child elements; this counts the levels.
thread_local int nestingDepth = 0;

class NestingLevel {
 public:
  NestingLevel() { ++nestingDepth; }
  ~NestingLevel() { --nestingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

}  // namespace

void DObjectFactory::Register(const std::string& name, Creator creator) { Registry()[name] = std::move(creator); }

void DObjectFactory::RegisterStandardTypes() {
  Register<DObject>();
  // Calling an empty std::function would throw, hence the test.
  if (ViewTypeRegistration()) ViewTypeRegistration()();
}

void DObjectFactory::SetViewTypeRegistration(std::function<void()> registration) {
  ViewTypeRegistration() = std::move(registration);
}

std::shared_ptr<DBaseView> DObjectFactory::CreateView(std::shared_ptr<DXml> element) {
  return ViewMaker() ? ViewMaker()(std::move(element)) : nullptr;
}

void DObjectFactory::SetViewCreator(ViewCreator creator) { ViewMaker() = std::move(creator); }

void DObjectFactory::SetTemplateLookup(TemplateLookup lookup) { Lookup() = std::move(lookup); }

std::shared_ptr<DXml> DObjectFactory::FindViewTemplate(const std::string& name) {
  return Lookup() ? Lookup()(name) : nullptr;
}

std::string DObjectFactory::TypeNameForXml(std::shared_ptr<DXml> element) {
  const std::string tag = element ? element->Tag() : std::string();
  // Only the tag is taken from the template; CreateObject still passes the original element to the
  // creator and to Deserialize.
  if (auto found = FindViewTemplate(tag)) return found->Tag();
  return tag;
}

bool DObjectFactory::HasCreator(std::shared_ptr<DXml> element) {
  return Registry().count(TypeNameForXml(std::move(element))) != 0;
}

std::shared_ptr<DObject> DObjectFactory::CreateObject(std::shared_ptr<DXml> element) {
  if (!element) return nullptr;
  // A tagless node without a parent is the document itself, so its first child stands in for it.
  if (element->Tag().empty() && !element->HasParent()) {
    element = element->ChildByIndex(0);
    if (!element) return nullptr;
  }
  const std::string typeName = TypeNameForXml(element);
  auto found = Registry().find(typeName);
  if (found == Registry().end() || !found->second) return nullptr;
  // Tested before this level is counted: depths 0 to 255 pass, and the 256th nested creation is
  // the last.
  if (nestingDepth >= kMaxNestingDepth) {
    Log("DObjectFactory : %s nested deeper than %d levels is not created", typeName.c_str(), kMaxNestingDepth);
    return nullptr;
  }
  // Restores the count on every way out, including the null return below and an exception from the
  // creator or Deserialize.
  NestingLevel level;
  // The creator may register further types; the entry is copied before it runs.
  const Creator creator = found->second;
  auto object = creator(element);
  if (!object) return nullptr;
  object->Deserialize(element);
  return object;
}

}  // namespace Zell
