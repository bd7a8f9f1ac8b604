#pragma once
// Turns XML elements into live objects: a process-wide registry maps type names ("Object",
// "Button", ...) to creators; the object made for an element then reads the element itself
// (Deserialize). Element tags that name a view template resolve to the template's own tag. Static
// operations only; UI thread only; registrations happen during start-up.

#include <functional>
#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/values/DRect.h"
#include "core/xml/DXml.h"

namespace Zell {

class DBaseView;

class DObjectFactory {
 public:
  using Creator = std::function<std::shared_ptr<DObject>(std::shared_ptr<DXml> element)>;
  // The view template registered under a name, or null (the application's resource registry).
  using TemplateLookup = std::function<std::shared_ptr<DXml>(const std::string& name)>;

  // Elements nested deeper than this are not created: a deep or self-referencing template must end
  // before the stack does.
  static constexpr int kMaxNestingDepth = 256;

  DObjectFactory() = delete;

  // A name registered already gets the new creator.
  static void Register(const std::string& name, Creator creator);
  // The standard creator of T under `name`, or under T::StaticType() when `name` is null.
  template <typename T>
  static void Register(const char* name = nullptr) {
    Register(name ? std::string(name) : std::string(T::StaticType()),
             [](std::shared_ptr<DXml>) -> std::shared_ptr<DObject> { return DCreate<T>(); });
  }

  // "Object", then the eighteen view and behaviour types of the view toolkit. The core cannot name
  // the toolkit's classes, so the toolkit installs their registration here beforehand
  // (SetViewTypeRegistration, done by the program's entry point); the application's constructor
  // then makes all nineteen registrations in their order through this one call.
  static void RegisterStandardTypes();
  static void SetViewTypeRegistration(std::function<void()> registration);

  // Installed by the application: how a tag or "ViewTemplate" name finds its template.
  static void SetTemplateLookup(TemplateLookup lookup);
  static std::shared_ptr<DXml> FindViewTemplate(const std::string& name);

  // The element's tag, or the tag of the view template registered under it (one level only).
  static std::string TypeNameForXml(std::shared_ptr<DXml> element);
  static bool HasCreator(std::shared_ptr<DXml> element);
  // The created and deserialised object, or null (no element, no creator). A whole document gives
  // the object of its first child node.
  static std::shared_ptr<DObject> CreateObject(std::shared_ptr<DXml> element);

  // A view made from the element, laid out, its frame grown to its calculated minimum size; null
  // when the element makes no view or no view toolkit installed its maker. Only the toolkit knows
  // DBaseView, so it installs the maker (SetViewCreator) with its view types.
  using ViewCreator = std::function<std::shared_ptr<DBaseView>(std::shared_ptr<DXml> element)>;
  static std::shared_ptr<DBaseView> CreateView(std::shared_ptr<DXml> element);
  static void SetViewCreator(ViewCreator creator);
  // The steps of CreateView for a view class V with SetNeedsLayout, "Frame" and "CalculatedMinSize".
  template <typename V>
  static std::shared_ptr<V> CreateLaidOutView(std::shared_ptr<DXml> element);
};

template <typename V>
std::shared_ptr<V> DObjectFactory::CreateLaidOutView(std::shared_ptr<DXml> element) {
  auto view = DCast<V>(CreateObject(std::move(element)));
  if (!view) return nullptr;
  view->SetNeedsLayout();
  DRect frame = view->AsRectForKeyPath("Frame");
  const DSize minimum = view->AsSizeForKeyPath("CalculatedMinSize");
  // Only grows, and never moves the origin.
  if (minimum.width > frame.size.width) frame.size.width = minimum.width;
  if (minimum.height > frame.size.height) frame.size.height = minimum.height;
  view->SetRectForKeyPath("Frame", frame);
  return view;
}

}  // namespace Zell
