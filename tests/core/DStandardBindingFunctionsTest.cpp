/*
 * Runs binding expressions such as "=Equals({Mode},1)" against a source object and checks what
 * they write to a target. Evaluate registers the standard functions, parses the expression into a
 * key path and a function, and calls that function to store its outcome under one result key. A
 * table of cases covers the functions that write a bool, and separate tests cover sizes,
 * incomplete arguments and null objects. A second table checks how the text of a constant decides
 * its type.
 */
#include <gtest/gtest.h>

#include "core/bindings/DBindingFunctions.h"
#include "core/object/DObject.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVariant.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;
using tavrel::test::LogCapture;

// Count and Volume are declared here and exist, unpopulated, from the start. The other keys used
// in the cases, such as Mode or Level, come into being only when a case sets them.
class Source : public DObject {
 public:
  DPropertyT<int> count{this, "Count"};
  DPropertyT<double> volume{this, "Volume"};
};

constexpr const char* kResult = "Result";

// Parses the expression as a view template would and evaluates it once against the source.
std::shared_ptr<DObject> Evaluate(const std::string& expression, const std::shared_ptr<DObject>& source,
                                  std::shared_ptr<DObject> target = nullptr) {
  // Done on every call so that each test can run alone; registering again must therefore do no
  // harm.
  DBindingFunctions::RegisterStandardFunctions();
  if (!target) target = DCreate<DObject>();
  std::string keyPath, functionName;
  DProperty::BindingFunction function;
  // An EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one. The test below then keeps a failed parse from calling an empty
  // function.
  EXPECT_TRUE(DBindingFunctions::ParseFunctionalBinding(expression, keyPath, functionName, function)) << expression;
  if (function) function(target, kResult, source, keyPath);
  return target;
}

unsigned char ResultType(const std::shared_ptr<DObject>& target) {
  // The result property is made by the binding function. When it wrote nothing, or the property is
  // no variant, the cast gives null and the type reads as kNone.
  auto* variant = dynamic_cast<DPropertyVariant*>(target->FindPropertyForKey(kResult));
  return variant ? variant->Type() : static_cast<unsigned char>(DPropertyVariant::kNone);
}

struct BoolFunctionCase {
  const char* name;
  const char* expression;
  // May be empty: the test then evaluates against a source on which nothing was set.
  std::function<void(DObject&)> prepare;
  bool expected;
};
// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const BoolFunctionCase& c, std::ostream* os) { *os << c.name; }

class StandardFunctionTest : public testing::TestWithParam<BoolFunctionCase> {};

TEST_P(StandardFunctionTest, WritesTheExpectedBool) {
  const BoolFunctionCase& c = GetParam();
  auto source = DCreate<Source>();
  if (c.prepare) c.prepare(*source);
  auto target = Evaluate(c.expression, source);
  // The type is checked as well as the value, because AsBoolForKeyPath alone would not show
  // whether a bool or something convertible was written.
  EXPECT_EQ(ResultType(target), DPropertyVariant::kBool);
  EXPECT_EQ(target->AsBoolForKeyPath(kResult), c.expected);
}

auto SetInt(const char* key, int value) {
  // The lambda copies the key pointer, not its text, so callers must pass strings that outlive the
  // case, as literals do.
  return [=](DObject& o) { o.SetInt32ForKeyPath(key, value); };
}
auto SetText(const char* key, const char* value) {
  return [=](DObject& o) { o.SetStringForKeyPath(key, value); };
}
auto SetDouble(const char* key, double value) {
  return [=](DObject& o) { o.SetDoubleForKeyPath(key, value); };
}

// With several constants Equals needs a match with each one: for (Mode, 1, 2) neither 1 nor 2
// passes. With no constant there is nothing to fail, so the answer is true and its negation false.
// An unpopulated Count does not equal 0, but a Count set to 0 does. A constant on the left keeps
// its side: GreaterThan(10, Count) is 10 > 3, true, and 10 > 20, false. A blank after the comma is
// part of the constant, so " Main" differs from "Main". Names must be unique and alphanumeric, as
// gtest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardFunctionTest,
    testing::Values(
        BoolFunctionCase{"NotTrue", "!{Enabled}", [](DObject& o) { o.SetBoolForKeyPath("Enabled", true); }, false},
        BoolFunctionCase{"NegatedNot", "=!Not({Enabled})", [](DObject& o) { o.SetBoolForKeyPath("Enabled", true); },
                         true},
        BoolFunctionCase{"NullWithoutObject", "=Null({Selection})", nullptr, true},
        BoolFunctionCase{"NegatedNullWithObject", "=!Null({Selection})",
                         [](DObject& o) { o.SetObjectForKeyPath("Selection", DCreate<DObject>()); }, true},
        BoolFunctionCase{"NegatedSizeOfEmptyList", "=!Size({Items})",
                         [](DObject& o) { o.SetVectorForKeyPath("Items", {}); }, true},
        BoolFunctionCase{"EmptyText", "=Empty({Title})", SetText("Title", ""), true},
        BoolFunctionCase{"NegatedEmptyText", "=!Empty({Title})", SetText("Title", "x"), true},
        BoolFunctionCase{"EqualsOne", "=Equals({Mode},1)", SetInt("Mode", 1), true},
        BoolFunctionCase{"EqualsOtherInteger", "=Equals({Mode},1)", SetInt("Mode", 2), false},
        BoolFunctionCase{"EqualsEveryConstant", "=Equals({Mode},1,2)", SetInt("Mode", 1), false},
        BoolFunctionCase{"EqualsEveryConstantSecond", "=Equals({Mode},1,2)", SetInt("Mode", 2), false},
        BoolFunctionCase{"EqualsQuotedText", "=Equals({Name},'Main')", SetText("Name", "Main"), true},
        BoolFunctionCase{"EqualsBareText", "=Equals({Name},Main)", SetText("Name", "Main"), true},
        BoolFunctionCase{"BlankBelongsToTheConstant", "=Equals({Name}, Main)", SetText("Name", "Main"), false},
        BoolFunctionCase{"UnpopulatedEqualsNothing", "=Equals({Count},0)", nullptr, false},
        BoolFunctionCase{"PopulatedZero", "=Equals({Count},0)", SetInt("Count", 0), true},
        BoolFunctionCase{"NoConstant", "=Equals({Mode})", SetInt("Mode", 4), true},
        BoolFunctionCase{"NoConstantNegated", "=!Equals({Mode})", SetInt("Mode", 4), false},
        BoolFunctionCase{"GreaterThanDouble", "=GreaterThan({Volume},0.5)", SetDouble("Volume", 0.75), true},
        BoolFunctionCase{"NotGreaterThanDouble", "=GreaterThan({Volume},0.5)", SetDouble("Volume", 0.25), false},
        BoolFunctionCase{"ConstantOnTheLeft", "=GreaterThan(10,{Count})", SetInt("Count", 3), true},
        BoolFunctionCase{"ConstantOnTheLeftSmaller", "=GreaterThan(10,{Count})", SetInt("Count", 20), false},
        BoolFunctionCase{"DynamicOnTheLeft", "=GreaterThan({Level},2)", SetInt("Level", 3), true},
        BoolFunctionCase{"GreaterOrEqualAtEquality", "=GreaterThanOrEqualTo({Count},5)", SetInt("Count", 5), true},
        BoolFunctionCase{"LessThanAtEquality", "=LessThan({Count},5)", SetInt("Count", 5), false},
        BoolFunctionCase{"LessThanSmaller", "=LessThan({Count},5)", SetInt("Count", 4), true},
        BoolFunctionCase{"LessOrEqualAtEquality", "=LessThanOrEqualTo({Count},5)", SetInt("Count", 5), true},
        BoolFunctionCase{"LessOrEqualLarger", "=LessThanOrEqualTo({Count},5)", SetInt("Count", 6), false},
        BoolFunctionCase{"NegatedLessThan", "=!LessThan({Count},5)", SetInt("Count", 4), false}),
    [](const testing::TestParamInfo<BoolFunctionCase>& info) { return info.param.name; });

TEST(StandardFunctionsTest, SizeWritesAnIntegerOfElementsOrTextLength) {
  auto source = DCreate<DObject>();
  source->SetVectorForKeyPath("Items", DObjectVector{DCreate<DObject>(), DCreate<DObject>(), DCreate<DObject>()});
  source->SetStringForKeyPath("Title", "abcd");
  auto items = Evaluate("=Size({Items})", source);
  // Unlike the functions in the table, Size without negation writes a number, so the type is
  // checked too.
  EXPECT_EQ(ResultType(items), DPropertyVariant::kInt32);
  EXPECT_EQ(items->AsInt32ForKeyPath(kResult), 3);
  EXPECT_EQ(Evaluate("=Size({Title})", source)->AsInt32ForKeyPath(kResult), 4);
  // A key that was never set counts as size 0 rather than leaving the result unwritten.
  EXPECT_EQ(Evaluate("=Size({Missing})", source)->AsInt32ForKeyPath(kResult), 0);
}

TEST(StandardFunctionsTest, ComparisonsWithoutTwoArgumentsLeaveTheTargetUntouched) {
  auto source = DCreate<DObject>();
  source->SetInt32ForKeyPath("Count", 3);
  // The three forms lack an argument in different ways: no comma at all, nothing after the comma,
  // and nothing before it.
  for (const char* expression : {"=GreaterThan({Count})", "=LessThan({Count},)", "=LessThanOrEqualTo(,{Count})"}) {
    auto target = DCreate<DObject>();
    // The earlier text is what makes the check possible: a function that wrote false would replace
    // it, while a skipped one leaves it.
    target->SetStringForKeyPath(kResult, "untouched");
    Evaluate(expression, source, target);
    EXPECT_EQ(target->AsStringForKeyPath(kResult), "untouched") << expression;
  }
}

TEST(StandardFunctionsTest, BracedSecondArgumentIsATextConstantAndTheSourceIsNotChanged) {
  auto source = DCreate<DObject>();
  // B holds the very text "{B}", so comparing the value at B with that constant gives equality,
  // and "or equal" makes the result true. A is never set.
  source->SetStringForKeyPath("B", "{B}");
  auto target = Evaluate("=GreaterThanOrEqualTo({A},{B})", source);
  EXPECT_TRUE(target->AsBoolForKeyPath(kResult));  // the value at B against the text "{B}"
  // Evaluating must not create the missing key as a side effect, so A is looked up in the source
  // afterwards.
  EXPECT_FALSE(source->IsPopulatedForKeyPath("A"));
  EXPECT_EQ(source->FindPropertyForKey("A"), nullptr);
}

TEST(StandardFunctionsTest, FunctionsSurviveAMissingSourceOrTarget) {
  DBindingFunctions::RegisterStandardFunctions();
  for (const char* name : {"Not", "Null", "Size", "Empty", "Equals", "GreaterThan", "LessThanOrEqualTo"}) {
    auto function = DBindingFunctions::FunctionForName(name);
    // An ASSERT, because calling an empty function in the next lines would end the test with an
    // unrelated error.
    ASSERT_TRUE(function) << name;
    auto target = DCreate<DObject>();
    // The functions are called directly, past the parser, once with a null source and once with a
    // null target. Nothing is expected of the results; the test passes if every call returns.
    function(target, kResult, nullptr, "Count", false, {"{Count}", "1"});
    function(nullptr, kResult, DCreate<DObject>(), "Count", false, {"{Count}", "1"});
  }
}

struct ConstantCase {
  const char* name;
  const char* text;
  unsigned char type;
  std::string value;
};
void PrintTo(const ConstantCase& c, std::ostream* os) { *os << c.name; }

class ConstantObjectTest : public testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantObjectTest, TypesTheConstantByItsCharacters) {
  const ConstantCase& c = GetParam();
  LogCapture log;
  auto constant = DBindingFunctions::ConstantObject(c.text);
  // ConstantObject wraps the constant in an object and stores it under the key "x", where the
  // comparison reads it.
  auto* variant = dynamic_cast<DPropertyVariant*>(constant->FindPropertyForKey("x"));
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->Type(), c.type);
  EXPECT_EQ(variant->AsString(), c.value);
}

// Digits with an optional minus give an integer, a point makes it a double, and other text is a
// string. A leading quote costs the text its first and last characters whatever the last one is:
// "'Main'" becomes "Main" and "'a" becomes empty. A quote standing alone also gives an empty
// string. Bare text keeps its blanks.
INSTANTIATE_TEST_SUITE_P(Cases, ConstantObjectTest,
                         testing::Values(ConstantCase{"Integer", "-12", DPropertyVariant::kInt32, "-12"},
                                         ConstantCase{"LoneMinusIsZero", "-", DPropertyVariant::kInt32, "0"},
                                         ConstantCase{"Double", "1.5", DPropertyVariant::kDouble, "1.5"},
                                         ConstantCase{"Quoted", "'Main'", DPropertyVariant::kString, "Main"},
                                         ConstantCase{"QuoteAndOneMore", "'a", DPropertyVariant::kString, ""},
                                         ConstantCase{"TwoQuotes", "''", DPropertyVariant::kString, ""},
                                         ConstantCase{"LoneQuote", "'", DPropertyVariant::kString, ""},
                                         ConstantCase{"Bare", " Main", DPropertyVariant::kString, " Main"}),
                         [](const testing::TestParamInfo<ConstantCase>& info) { return info.param.name; });

TEST(StandardFunctionsTest, LoneMinusLogsItsConversion) {
  LogCapture log;
  DBindingFunctions::ConstantObject("-");
  // A minus without digits is typed as an integer by its character, but the conversion fails; the
  // result is 0 and the log tells why.
  EXPECT_TRUE(log.Contains("Cannot convert from - to int32_t"));
}

TEST(StandardFunctionsTest, RegistersTheNineNames) {
  DBindingFunctions::RegisterStandardFunctions();
  for (const char* name : {"Not", "Null", "Size", "Empty", "Equals", "GreaterThan", "GreaterThanOrEqualTo", "LessThan",
                           "LessThanOrEqualTo"}) {
    EXPECT_TRUE(DBindingFunctions::FunctionForName(name)) << name;
  }
}

}  // namespace
