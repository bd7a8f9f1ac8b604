/*
 * Checks how binding texts such as "=!Empty({Items})" are split and turned into callable
 * functions. ParseExpression only takes the text apart; ParseFunctionalBinding also looks the name
 * up among the registered functions and returns a closure. The registry is shared by the whole
 * program, so tests that need the standard functions register them first. Failures are compared by
 * their exact log lines as well as by the outputs they leave behind.
 */
#include "core/bindings/DBindingFunctions.h"

#include <gtest/gtest.h>

#include "core/object/DObject.h"
#include "support/LogCapture.h"

namespace {

using namespace Zell;
using tavrel::test::LogCapture;

struct ExpressionCase {
  const char* name;
  const char* text;
  std::string keyPath;
  std::string functionName;
  bool negate;
  std::vector<std::string> arguments;
};
void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << c.name; }

class ParseExpressionTest : public testing::TestWithParam<ExpressionCase> {};

// The flag starts as the opposite of the expected value, so a parser that never writes it fails
// the case. A successful parse also has to log nothing.
TEST_P(ParseExpressionTest, SplitsNameNegationArgumentsAndKeyPath) {
  const ExpressionCase& c = GetParam();
  LogCapture log;
  std::string keyPath, functionName;
  bool negate = !c.negate;
  std::vector<std::string> arguments;
  // The outputs mean something only after success, so the test stops here when parsing fails.
  ASSERT_TRUE(DBindingFunctions::ParseExpression(c.text, keyPath, functionName, negate, arguments));
  EXPECT_EQ(keyPath, c.keyPath);
  EXPECT_EQ(functionName, c.functionName);
  EXPECT_EQ(negate, c.negate);
  EXPECT_EQ(arguments, c.arguments);
  EXPECT_TRUE(log.Lines().empty());
}

// Arguments are cut at commas and kept as written, with braces and blanks, so ",," after the first
// argument adds two empty ones and "()" still yields one. The key path comes from the last
// argument that is wholly in braces; "Size({A})" does not start with one and sets none. The
// shorthand "!{Enabled}" names the function Not and leaves the flag false, since setting both
// would negate twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseExpressionTest,
    testing::Values(ExpressionCase{"Shorthand", "!{Enabled}", "Enabled", "Not", false, {"{Enabled}"}},
                    ExpressionCase{"NegatedCall", "=!Empty({Items})", "Items", "Empty", true, {"{Items}"}},
                    ExpressionCase{"Constants", "=Equals({Mode},1,2)", "Mode", "Equals", false, {"{Mode}", "1", "2"}},
                    ExpressionCase{"LastBracedWins", "=Equals({A},{B})", "B", "Equals", false, {"{A}", "{B}"}},
                    ExpressionCase{"EmptyArgumentList", "=Null()", "", "Null", false, {""}},
                    ExpressionCase{"BlankKept", "=Equals({Mode}, 1)", "Mode", "Equals", false, {"{Mode}", " 1"}},
                    ExpressionCase{"NoNesting", "=Equals(Size({A}),0)", "", "Equals", false, {"Size({A})", "0"}},
                    ExpressionCase{
                        "AdjacentCommas", "=LessThan({Count},,)", "Count", "LessThan", false, {"{Count}", "", ""}}),
    [](const testing::TestParamInfo<ExpressionCase>& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  const char* text;
  std::vector<std::string> lines;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ParseFunctionalBindingFailureTest : public testing::TestWithParam<FailureCase> {
 protected:
  // Runs before each case, so that names like Empty and Not are known and a failure comes from the
  // syntax under test, not from the lookup.
  void SetUp() override { DBindingFunctions::RegisterStandardFunctions(); }
};

// The function starts out non-empty, which proves that a failed parse clears it. In "=Sum({A})"
// the syntax is fine and only the lookup fails, yet the key path has to be empty there as well.
TEST_P(ParseFunctionalBindingFailureTest, LogsInOrderAndLeavesOutputsEmpty) {
  const FailureCase& c = GetParam();
  LogCapture log;
  std::string keyPath, functionName;
  DProperty::BindingFunction function = [](auto...) {};
  EXPECT_FALSE(DBindingFunctions::ParseFunctionalBinding(c.text, keyPath, functionName, function));
  EXPECT_EQ(log.Lines(), c.lines);
  EXPECT_EQ(keyPath, "");
  EXPECT_EQ(functionName, "");
  EXPECT_FALSE(function);
}

// Builds the line that closes a syntax failure. When a more specific message exists, it comes
// before this one.
std::string P(const std::string& text) {
  return "DBindingFunctions : Unable to parse functional binding " + text + "\n";
}

// Text that does not begin with "=" or "!" is no functional binding: it is refused without a log
// line, because ordinary bindings and plain text also pass through. Syntax errors log the general
// line, some after a specific one. An unknown or empty name parses correctly and logs only the
// failed lookup.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFunctionalBindingFailureTest,
    testing::Values(
        FailureCase{"PlainBinding", "{Name}", {}}, FailureCase{"PlainText", "Hello", {}}, FailureCase{"Empty", "", {}},
        FailureCase{"TooShort", "!{}", {P("!{}")}},
        FailureCase{"MissingParenthesis",
                    "=Empty({Items}",
                    {"DBindingFunctions : Binding does not end with ) : =Empty({Items}\n", P("=Empty({Items}")}},
        FailureCase{"BangOnlyInShorthand", "!Empty({Items})", {P("!Empty({Items})")}},
        FailureCase{"NoOpeningParenthesis", "=Empty)", {P("=Empty)")}},
        FailureCase{"DoubleNegative",
                    "=!!Not({A})",
                    {"DBindingFunctions : Typo? Double negative detected : !!\n", P("=!!Not({A})")}},
        FailureCase{"UnclosedBrace",
                    "=Empty({Items)",
                    {"DBindingFunctions : parameter does not end in } : {Items\n", P("=Empty({Items)")}},
        FailureCase{"UnknownFunction", "=Sum({A})", {"DBindingFunctions : Cannot find binding function Sum\n"}},
        FailureCase{"EmptyName", "=({A})", {"DBindingFunctions : Cannot find binding function \n"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(DBindingFunctionsTest, ShorthandParsesToNotOnEnabled) {
  DBindingFunctions::RegisterStandardFunctions();
  std::string keyPath, functionName;
  DProperty::BindingFunction function;
  ASSERT_TRUE(DBindingFunctions::ParseFunctionalBinding("!{Enabled}", keyPath, functionName, function));
  EXPECT_EQ(keyPath, "Enabled");
  EXPECT_EQ(functionName, "Not");
  ASSERT_TRUE(function);
}

// Registers two functions under one name and parses a binding after each. The first closure has to
// go on calling the first function, so a closure must hold its function rather than look the name
// up when called.
TEST(DBindingFunctionsTest, ClosureKeepsItsFunctionFlagAndArgumentsAcrossReRegistration) {
  struct Call {
    std::string targetKey, sourceKeyPath;
    bool negate = false;
    std::vector<std::string> arguments;
  };
  std::vector<Call> first, second;
  // The lambda refers to a local vector but stays in the shared registry, so "Probe" may be called
  // only while this test is running.
  DBindingFunctions::RegisterFunction(
      "Probe", [&first](std::shared_ptr<DObject>, std::string targetKey, std::shared_ptr<DObject>,
                        std::string sourceKeyPath, bool negate, std::vector<std::string> arguments) {
        first.push_back({targetKey, sourceKeyPath, negate, arguments});
      });
  std::string keyPath, functionName;
  DProperty::BindingFunction early;
  ASSERT_TRUE(DBindingFunctions::ParseFunctionalBinding("=!Probe({P},'x')", keyPath, functionName, early));

  DBindingFunctions::RegisterFunction(
      "Probe", [&second](std::shared_ptr<DObject>, std::string, std::shared_ptr<DObject>, std::string, bool,
                         std::vector<std::string>) { second.push_back({}); });
  DProperty::BindingFunction late;
  ASSERT_TRUE(DBindingFunctions::ParseFunctionalBinding("=Probe({P})", keyPath, functionName, late));

  auto object = DCreate<DObject>();
  // The target key and source path come from this call, while the negation and the arguments come
  // from the text parsed earlier. Both kinds have to arrive together in the recorded call.
  early(object, "Enabled", object, "P");
  late(object, "Enabled", object, "P");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].targetKey, "Enabled");
  EXPECT_EQ(first[0].sourceKeyPath, "P");
  EXPECT_TRUE(first[0].negate);
  EXPECT_EQ(first[0].arguments, (std::vector<std::string>{"{P}", "'x'"}));
  EXPECT_EQ(second.size(), 1u);
  // An empty or unregistered name gives an empty function, which callers have to test before
  // calling.
  EXPECT_FALSE(DBindingFunctions::FunctionForName(""));
  EXPECT_FALSE(DBindingFunctions::FunctionForName("NeverRegistered"));
}

}  // namespace
