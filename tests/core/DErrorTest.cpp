/*
 * Checks what a DError answers for its type, message, recovery suggestion and object when only
 * some of them are given, and what a copy shares with its source. A missing message depends on the
 * type code, while a missing suggestion becomes "Try again.". The parameterised suite runs the
 * message fallback over several codes; the plain tests cover the constructors, the two constants
 * and copying.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/object/DCreate.h"
#include "core/object/DObject.h"
#include "core/values/DError.h"

namespace {

// The type a DError takes when it is built from a message without a code; Zell::Doh carries it
// too.
constexpr std::uint32_t kDoh = 0x646F6821;
constexpr std::uint32_t kWtf = 0x77746621;

// A message given without a code stands as it is: the type becomes kDoh, but the text belonging to
// that code does not replace "x".
TEST(DErrorTest, ErrorFromMessageIsUnspecified) {
  const Zell::DError error(std::string("x"));
  EXPECT_EQ(error.Type(), kDoh);
  EXPECT_EQ(error.Message(), "x");
  EXPECT_EQ(error.RecoverySuggestion(), "Try again.");
  EXPECT_EQ(error.Object(), nullptr);
}

TEST(DErrorTest, MessageAndSuggestion) {
  const Zell::DError error(std::string("Cannot open"), std::string("Check the file."));
  EXPECT_EQ(error.Type(), kDoh);
  EXPECT_EQ(error.Message(), "Cannot open");
  EXPECT_EQ(error.RecoverySuggestion(), "Check the file.");

  const Zell::DError coded(0x61626364, "m", "r");
  EXPECT_EQ(coded.Type(), 0x61626364u);
  EXPECT_EQ(coded.Message(), "m");
  EXPECT_EQ(coded.RecoverySuggestion(), "r");
}

struct FallbackCase {
  const char* name;
  std::uint32_t code;
  std::string message;
};
// Lets GoogleTest print the name of the case in its output instead of the raw bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class DErrorFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(DErrorFallback, MessageOfCodeAlone) {
  const Zell::DError error(GetParam().code);
  EXPECT_EQ(error.Type(), GetParam().code);
  EXPECT_EQ(error.Message(), GetParam().message);
  EXPECT_EQ(error.RecoverySuggestion(), "Try again.");
}

// Zero and 0x61626364 have no text of their own and leave the message empty, so an empty message
// does not by itself mean success.
INSTANTIATE_TEST_SUITE_P(Codes, DErrorFallback,
                         testing::Values(FallbackCase{"Success", 0, ""},
                                         FallbackCase{"Unspecified", kDoh, "An unspecified error occurred."},
                                         FallbackCase{"Unexpected", kWtf, "An unexpected error occurred."},
                                         FallbackCase{"OtherCode", 0x61626364, ""}),
                         [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

TEST(DErrorTest, Constants) {
  EXPECT_EQ(Zell::Dok.Type(), 0u);
  EXPECT_EQ(Zell::Dok.Message(), "");
  EXPECT_EQ(Zell::Dok.RecoverySuggestion(), "Try again.");
  EXPECT_EQ(Zell::Doh.Type(), kDoh);
  EXPECT_EQ(Zell::Doh.Message(), "An unspecified error occurred.");
}

TEST(DErrorTest, CopyOwnsItsTexts) {
  const Zell::DError original(0x61626364, "original");
  Zell::DError copy = original;
  copy.SetMessage("changed");
  copy.SetRecoverySuggestion("Do something else.");
  // The setters reach the copy alone, and changing the texts leaves the type code as it was.
  EXPECT_EQ(copy.Message(), "changed");
  EXPECT_EQ(copy.Type(), 0x61626364u);
  EXPECT_EQ(original.Message(), "original");
  EXPECT_EQ(original.RecoverySuggestion(), "Try again.");

  Zell::DError assigned(0u);
  assigned = copy;
  EXPECT_EQ(assigned.Type(), 0x61626364u);
  EXPECT_EQ(assigned.RecoverySuggestion(), "Do something else.");
}

TEST(DErrorTest, CopySharesTheObject) {
  const auto object = Zell::DCreate<Zell::DObject>();
  const Zell::DError original(0x61626364, "original", object);
  Zell::DError copy = original;
  EXPECT_EQ(copy.Object(), object);
  // The local pointer, the original and the copy hold one reference each, which makes three; a
  // cloned object would leave the count at two.
  EXPECT_EQ(object.use_count(), 3);
  copy.SetMessage("changed");
  EXPECT_EQ(original.Message(), "original");
  EXPECT_EQ(original.Object(), object);

  // With an object but no message, the text still falls back to that of the code.
  const Zell::DError withObjectOnly(kWtf, object);
  EXPECT_EQ(withObjectOnly.Message(), "An unexpected error occurred.");
  EXPECT_EQ(withObjectOnly.Object(), object);
  EXPECT_EQ(Zell::DError(0u).Object(), nullptr);
}

}  // namespace
