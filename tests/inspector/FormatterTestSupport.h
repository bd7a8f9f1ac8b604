#pragma once
// A plain object holding one value under "Value", the text a new formatter gives for it, and tables
// of such texts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "core/object/DObject.h"

namespace tavrel::test {

inline std::shared_ptr<Zell::DObject> Holding(unsigned int code) {
  auto object = Zell::DCreate<Zell::DObject>();
  object->SetFourForKeyPath("Value", code);
  return object;
}

inline std::shared_ptr<Zell::DObject> HoldingInt(int value) {
  auto object = Zell::DCreate<Zell::DObject>();
  object->SetInt32ForKeyPath("Value", value);
  return object;
}

inline std::shared_ptr<Zell::DObject> HoldingText(const std::string& text) {
  auto object = Zell::DCreate<Zell::DObject>();
  object->SetStringForKeyPath("Value", text);
  return object;
}

inline std::shared_ptr<Zell::DObject> HoldingSize(double width, double height) {
  auto object = Zell::DCreate<Zell::DObject>();
  object->SetSizeForKeyPath("Value", Zell::DSize(width, height));
  return object;
}

template <typename Formatter>
std::string Format(const std::shared_ptr<Zell::DObject>& object, const std::string& keyPath = "Value") {
  return Zell::DCreate<Formatter>()->FormatValue(object, keyPath);
}

struct IntCase {
  int value;
  std::string text;
};

// Each int held under "Value" gives its text.
template <typename Formatter>
void ExpectIntTexts(const std::vector<IntCase>& cases) {
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Format<Formatter>(HoldingInt(c.value)), c.text);
  }
}

}  // namespace tavrel::test
