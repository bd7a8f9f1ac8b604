/*
 * Runs the application in a death-test child that first installs a view registration and probes
 * both registries, then matches the report built by RunProduct's callback against the types,
 * functions and call count that start-up must leave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestProduct.h"
#include "core/bindings/DBindingFunctions.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"

namespace {

// The parsed result is the document around the element, so the first child is what HasCreator has
// to look up.
bool Creates(const char* tag) {
  return Zell::DObjectFactory::HasCreator(Zell::DXml::Create(std::string("<") + tag + "/>")->ChildByIndex(0));
}

// The standard factory types come from the application's constructor, together with the view types
// installed beforehand; the binding functions from its start-up. Each run is a fresh child process.
TEST(DApplicationRegistrationTest, StartUpRegistersTheStandardTypesAndBindingFunctions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int viewRegistrations = 0;
        Zell::DObjectFactory::SetViewTypeRegistration([&viewRegistrations] {
          ++viewRegistrations;
          Zell::DObjectFactory::Register<Zell::DObject>("InstalledViewType");
        });
        const bool before = Creates("Object") || Zell::DBindingFunctions::FunctionForName("Not") != nullptr;
        tavrel::test::RunProduct({"tavrel-test"}, [&] {
          std::string report = "before=" + std::to_string(before);
          report += " object=" + std::to_string(Creates("Object"));
          // Prints presence, then the call count: 1x1 means the installed function ran exactly
          // once.
          report += " views=" + std::to_string(Creates("InstalledViewType")) + "x" + std::to_string(viewRegistrations);
          for (const char* name : {"Not", "Null", "Size", "Empty", "Equals", "GreaterThan", "GreaterThanOrEqualTo",
                                   "LessThan", "LessThanOrEqualTo"}) {
            // An absent name lengthens the report, and the pattern, which wants a line end right
            // after 1x1, then fails.
            if (!Zell::DBindingFunctions::FunctionForName(name)) report += std::string(" missing=") + name;
          }
          return report;
        });
      },
      ::testing::ExitedWithCode(0), "rc=0 before=0 object=1 views=1x1\n");
}

}  // namespace
