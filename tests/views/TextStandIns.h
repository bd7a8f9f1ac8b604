#pragma once
// What the tests of the text controls share: a formatter that shows a value in brackets, and an
// object whose "Name" a control edits, counting the writes it receives.

#include <memory>
#include <string>

#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/util/DFormatter.h"

namespace tavrel::test {

// Shows the value in brackets and reads it back without them.
class BracketFormatter : public Zell::DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) override {
    return "[" + object->AsStringForKeyPath(keyPath) + "]";
  }
  bool SetValueFromString(std::shared_ptr<Zell::DObject> object, const std::string& keyPath,
                          std::string text) override {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    return object->SetStringForKeyPath(keyPath, text);
  }
};

class CountingSource : public Zell::DObject {
 public:
  void DidChangeProperty(const Zell::DProperty& property) override {
    Zell::DObject::DidChangeProperty(property);
    if (&property == &name) ++writes;
  }

  Zell::DPropertyT<std::string> name{this, "Name"};
  int writes = 0;
};

}  // namespace tavrel::test
