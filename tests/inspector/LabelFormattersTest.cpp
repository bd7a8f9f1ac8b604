/*
 * Checks that the label formatter puts a colon after a property's text, here a small object's
 * title, and shows the colon alone for a missing key or a null object.
 */
#include "inspector/formatters/SFormatterLabel.h"

#include <gtest/gtest.h>

#include "core/properties/DPropertyT.h"

namespace {

using namespace Zell;

class Captioned : public DObject {
 public:
  DPropertyT<std::string> title{this, "Title"};
};

TEST(LabelFormatterTest, AppendsAColonEvenToNothing) {
  auto object = DCreate<Captioned>();
  auto formatter = DCreate<SFormatterLabel>();
  object->title = std::string("Codec");
  EXPECT_EQ(formatter->FormatValue(object, "Title"), "Codec:");
  EXPECT_EQ(formatter->FormatValue(object, "Missing"), ":");
  EXPECT_EQ(formatter->FormatValue(nullptr, "Title"), ":");
}

}  // namespace
