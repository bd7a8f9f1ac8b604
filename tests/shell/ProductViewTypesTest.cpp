// The product's view types in the object factory: unknown before the application controller's
// initialisation, built from template elements after it, and replaced by a later registration.
// The factory's registry lasts for the process, so each scenario runs in a fresh child process.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ShellTesting.h"
#include "animation/view/AnimView.h"
#include "core/object/DCreate.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "shell/SAppController.h"
#include "inspector/timecode/TimeCodeField.h"
#include "video/view/VideoView.h"
#include "views/QtApplication.h"
#include "views/view/DView.h"

namespace {

std::shared_ptr<Zell::DXml> Element(const std::string& type) {
  return Zell::DXml::Create("<" + type + "/>")->ChildByIndex(0);
}

// "1" for each type the factory has a creator for, in the order VideoView, AnimView, TimeCodeField.
std::string Known() {
  std::string known;
  for (const char* type : {"VideoView", "AnimView", "TimeCodeField"})
    known += Zell::DObjectFactory::HasCreator(Element(type)) ? "1" : "0";
  return known;
}

// "1" for each element that builds an object of the product's class.
std::string Built() {
  std::string built;
  built += Zell::DCast<Tavrel::VideoView>(Zell::DObjectFactory::CreateObject(Element("VideoView"))) ? "1" : "0";
  built += Zell::DCast<DesktopAnimation::AnimView>(Zell::DObjectFactory::CreateObject(Element("AnimView"))) ? "1" : "0";
  built += Zell::DCast<Tavrel::TimeCodeField>(Zell::DObjectFactory::CreateObject(Element("TimeCodeField"))) ? "1" : "0";
  return built;
}

void ReportAndExit(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::exit(0);
}

class ProductViewTypesTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProductViewTypesTest, TheApplicationControllersInitialisationRegistersTheThreeTypes) {
  EXPECT_EXIT(
      {
        tavrel::test::QtApplication();
        tavrel::test::ProductApplication();
        const std::string before = Known();
        auto controller = Zell::DCreate<SAppController>();
        controller->ApplicationInitialized();
        ReportAndExit("before=" + before + " after=" + Known() + " built=" + Built());
      },
      ::testing::ExitedWithCode(0), "before=000 after=111 built=111\n");
}

TEST_F(ProductViewTypesTest, ALaterRegistrationOfANameReplacesTheEarlierOne) {
  EXPECT_EXIT(
      {
        tavrel::test::QtApplication();
        tavrel::test::ProductApplication();
        SAppController::RegisterViewTypes();
        Zell::DObjectFactory::Register<Zell::DView>("TimeCodeField");
        const bool replaced =
            Zell::DCast<Zell::DView>(Zell::DObjectFactory::CreateObject(Element("TimeCodeField"))) &&
            !Zell::DCast<Tavrel::TimeCodeField>(Zell::DObjectFactory::CreateObject(Element("TimeCodeField")));
        SAppController::RegisterViewTypes();
        ReportAndExit(std::string("replaced=") + (replaced ? "1" : "0") + " again=" + Built());
      },
      ::testing::ExitedWithCode(0), "replaced=1 again=111\n");
}

}  // namespace
