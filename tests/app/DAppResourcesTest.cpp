/*
 * Checks the resource registry: finding and reading plain file names in the registered folders,
 * and turning XML files into view templates, searchable elements and image sets. Folders and
 * loaded documents are searched in the order they were added and the first hit wins, while
 * templates and image sets keep the last entry of a name. The tests work on real files in a
 * temporary folder and read failures from a captured log. The lookup that needs a running
 * application is tried in a child process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/DAppResources.h"
#include "core/object/DObject.h"
#include "core/xml/DXml.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

namespace {

using tavrel::test::LogCapture;
using tavrel::test::TemporaryFolder;
using Zell::DAppResources;
using Zell::DXml;

// A registry over the two folders xml/ and images/ of a fresh temporary folder, registered in that
// order as the application does.
class DAppResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a temporary folder the paths below would lead nowhere useful, so the setup stops
    // here.
    ASSERT_FALSE(root_.Path().empty());
    root_.MakeFolder("xml");
    root_.MakeFolder("images");
    resources_ = Zell::DCreate<DAppResources>();
    resources_->AddDirectory(root_.At("xml"));
    resources_->AddDirectory(root_.At("images"));
  }
  // The creator is static and outlives the registry. Tests install lambdas that hold references to
  // their local variables, so it must be cleared before the next test.
  void TearDown() override { DAppResources::SetImageSetCreator(nullptr); }

  // Declared before the registry and therefore destroyed after it.
  TemporaryFolder root_{"tavrel-resources"};
  std::shared_ptr<DAppResources> resources_;
};

TEST_F(DAppResourcesTest, AFileInBothFoldersIsReadFromTheFolderRegisteredFirst) {
  root_.Write("xml/both.txt", "from xml");
  root_.Write("images/both.txt", "from images");
  root_.Write("images/only.txt", "only images");
  EXPECT_EQ(resources_->FindResourcePath("both.txt"), root_.At("xml/both.txt"));
  EXPECT_EQ(resources_->ReadResourceString("both.txt", false), "from xml");
  // A file missing from the first folder is looked for in the next one.
  EXPECT_EQ(resources_->ReadResourceString("only.txt", false), "only images");
}

TEST_F(DAppResourcesTest, DuplicateFoldersAreKeptInRegistrationOrder) {
  // The repeated folder is appended and not merged with the first entry; the order of the list is
  // the search order.
  resources_->AddDirectory(root_.At("xml"));
  EXPECT_EQ(resources_->Directories(),
            (std::vector<std::string>{root_.At("xml"), root_.At("images"), root_.At("xml")}));
}

// FindPathByName("a.png", "images") tries xml/a.png, xml/images/a.png, images/a.png and
// images/images/a.png in that order: row k has only the candidates from k on, so candidate k wins.
class FindPathByNameOrder : public DAppResourcesTest, public testing::WithParamInterface<int> {};

// Listed in search order and relative to the temporary folder; the tests below index into this
// list.
const std::vector<std::string> kCandidates{"xml/a.png", "xml/images/a.png", "images/a.png", "images/images/a.png"};

TEST_P(FindPathByNameOrder, TheEarliestExistingCandidateWins) {
  const int first = GetParam();
  // For row 1 the files are xml/images/a.png, images/a.png and images/images/a.png, and the first
  // of them must be found. So both places in one folder are tried before the next folder.
  for (size_t i = static_cast<size_t>(first); i < kCandidates.size(); ++i) root_.Write(kCandidates[i], "png");
  EXPECT_EQ(resources_->FindPathByName("a.png", "images"), root_.At(kCandidates[static_cast<size_t>(first)]));
}

// Gives the rows readable names in place of numbers. The list must keep the order and length of
// kCandidates, since a parameter beyond its end would read outside the array.
std::string CandidateName(const testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"XmlFolder", "XmlSubFolder", "ImagesFolder", "ImagesSubFolder"};
  return kNames[info.param];
}

// The end of the range is excluded, so the parameters are 0 to 3, one for each candidate.
INSTANTIATE_TEST_SUITE_P(Candidates, FindPathByNameOrder, testing::Range(0, 4), CandidateName);

TEST_F(DAppResourcesTest, FindPathByNameGivesEmptyWhenNothingExists) {
  // "Not found" is reported as an empty path, not by an exception.
  EXPECT_EQ(resources_->FindPathByName("a.png", "images"), "");
  EXPECT_EQ(resources_->FindResourcePath("a.png"), "");
}

// Names that would reach outside the folders are refused by every lookup, even when the file they
// name exists; the refusal is logged.
class RefusedResourceName : public DAppResourcesTest, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedResourceName, FindsNothingAndReadsNothing) {
  // These files are what the names would reach: "../outside.png" and "sub/inside.png" seen from
  // xml/, and "images/deep.png" seen from images/. The lookups therefore fail because of the name
  // and not because the file is missing.
  root_.Write("outside.png", "png");
  root_.Write("xml/sub/inside.png", "png");
  root_.Write("images/images/deep.png", "png");
  const std::string name = GetParam();
  LogCapture log;
  EXPECT_FALSE(DAppResources::IsResourceName(name));
  EXPECT_EQ(resources_->FindResourcePath(name), "");
  EXPECT_EQ(resources_->FindPathByName(name, "images"), "");
  EXPECT_EQ(resources_->ReadResourceString(name, false), "");
  EXPECT_TRUE(log.Contains("Refused resource name " + name));
}

// Two dots in a row are enough for a refusal, even within "a..png", which names no parent folder.
// The backslash counts as a separator although Linux allows it in file names.
INSTANTIATE_TEST_SUITE_P(Names, RefusedResourceName,
                         testing::Values("../outside.png", "sub/inside.png", "images/deep.png", "sub\\inside.png", "..",
                                         "a..png", ""));

TEST_F(DAppResourcesTest, PlainNamesWithDotsAreResourceNames) {
  root_.Write("images/icon.png.96.png", "png");
  // A leading dot or several separate dots are fine; only adjacent ones are refused.
  EXPECT_TRUE(DAppResources::IsResourceName(".hidden"));
  EXPECT_EQ(resources_->FindPathByName("icon.png.96.png", "images"), root_.At("images/icon.png.96.png"));
}

TEST_F(DAppResourcesTest, BytesComeBackUnchanged) {
  // The explicit length keeps the NUL in the middle, where the string would otherwise end. The
  // ninth byte is the literal's own terminator, so the data also ends in a NUL. A read in text
  // mode or through a C string would change or cut it.
  const std::string bytes("a\r\nb\0c\xff\n", 9);
  root_.Write("xml/raw.bin", bytes);
  EXPECT_EQ(resources_->ReadResourceString("raw.bin", false), bytes);
  root_.Write("xml/empty.txt", "");
  // An empty file and a missing one both read as "", so the result alone does not tell them apart.
  EXPECT_EQ(resources_->ReadResourceString("empty.txt", true), "");
}

TEST_F(DAppResourcesTest, AFolderReadsAsEmptyWithTheOpenMessage) {
  root_.MakeFolder("xml/folder.xml");
  LogCapture log;
  // The lookup does find the folder, and the read then fails. That is logged even with false, as
  // the flag covers only names that are not found.
  EXPECT_EQ(resources_->ReadResourceString("folder.xml", false), "");
  EXPECT_EQ(log.Text(), "Cannot open resource folder.xml\n\n");
  // As a document it is an empty one, like a missing file.
  auto document = resources_->ReadXmlResource("folder.xml");
  ASSERT_NE(document, nullptr);
  EXPECT_FALSE(document->HasChildren());
}

TEST_F(DAppResourcesTest, AFifoIsRefusedWithoutBlocking) {
  // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does, so
  // a plain open would hang the test.
  ASSERT_EQ(mkfifo(root_.At("xml/pipe").c_str(), 0600), 0);
  LogCapture log;
  EXPECT_EQ(resources_->ReadResourceString("pipe", false), "");
  EXPECT_TRUE(log.Contains("Cannot open resource pipe"));
}

TEST_F(DAppResourcesTest, AMissingNameIsLoggedOnlyWhenAsked) {
  LogCapture log;
  EXPECT_EQ(resources_->ReadResourceString("missing.xml", false), "");
  // Comparing the whole text shows that nothing at all was logged.
  EXPECT_EQ(log.Text(), "");
  EXPECT_EQ(resources_->ReadResourceString("missing.xml", true), "");
  EXPECT_EQ(log.Text(), "Cannot find resource missing.xml\n\n");
}

TEST_F(DAppResourcesTest, AnUnreadableFileLogsTheNameNotThePath) {
  // Permission bits do not stop root, so the read below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  root_.Write("xml/secret.xml", "<gui/>");
  ASSERT_EQ(chmod(root_.At("xml/secret.xml").c_str(), 0), 0);
  LogCapture log;
  EXPECT_EQ(resources_->ReadResourceString("secret.xml", false), "");
  // The comparison covers the full text, so the folder's path cannot appear anywhere in it.
  EXPECT_EQ(log.Text(), "Cannot open resource secret.xml\n\n");
}

TEST_F(DAppResourcesTest, MissingXmlIsAnEmptyDocumentAndMalformedXmlIsNull) {
  auto missing = resources_->ReadXmlResource("missing.xml");
  // A missing file gives a document without children that callers can walk as usual; null is kept
  // for text that does not parse, so callers must check for it.
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->HasChildren());
  root_.Write("xml/bad.xml", "<gui><Window>");
  LogCapture log;
  EXPECT_EQ(resources_->ReadXmlResource("bad.xml"), nullptr);
  EXPECT_TRUE(log.Contains("Parse Xml Error: "));
}

// Holds templates with and without a usable name, elements limited to a platform and an attribute
// with a platform suffix. Once the Mac-only elements are dropped, two windows remain: Player and
// Both.
const char* kFirstGui = R"(<?xml version="1.0"?>
<gui>
  <ViewTemplates>
    <Button ViewTemplate="Shared" Title="first"/>
    <Button Title="no template name"/>
    <Button ViewTemplate="" Title="empty template name"/>
    <Button ViewTemplate="OnlyMac" Platform="Mac"/>
    <StaticText ViewTemplate="Label" Title="mac" Title-Win="win"/>
  </ViewTemplates>
  <Window Name="Player" Title="first player"/>
  <Window Name="Mac" Platform="Mac" Title="hidden"/>
  <Window Name="Both" Platform="Mac,Win" Title="shown"/>
  <MenuBar Name="Main"/>
</gui>)";

// Repeats the names Shared and Player so that the two opposite rules for duplicates can be seen,
// and adds a window named Mac that has no platform limit.
const char* kSecondGui = R"(<gui>
  <ViewTemplates><Button ViewTemplate="Shared" Title="second"/></ViewTemplates>
  <Window Name="Player" Title="second player"/>
  <PreferencesWindow Name="p1"/>
  <PreferencesWindow Name="p2"/>
  <Window Name="Mac" Title="second mac window"/>
</gui>)";

TEST_F(DAppResourcesTest, LaterTemplatesWinAndEarlierWindowsWin) {
  root_.Write("xml/first.xml", kFirstGui);
  root_.Write("xml/second.xml", kSecondGui);
  // The order of these two calls decides the results below: a template loaded later replaces one
  // of the same name, whereas windows are searched from the first document on.
  resources_->LoadViewTemplates("first.xml");
  resources_->LoadViewTemplates("second.xml");

  auto shared = resources_->FindViewTemplate("Shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Attribute("Title"), "second");
  auto player = resources_->FindXmlByTagAndName("Window", "Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Attribute("Title"), "first player");
  EXPECT_EQ(resources_->FindXmlByTagAndName("Window", "player"), nullptr);  // names are case-sensitive
  EXPECT_EQ(resources_->FindXmlByTagAndName("MenuBar", "Main")->Tag(), "MenuBar");
}

TEST_F(DAppResourcesTest, ElementsForAnotherPlatformAreInvisibleAndWinAttributesReplaceTheirNames) {
  root_.Write("xml/first.xml", kFirstGui);
  root_.Write("xml/second.xml", kSecondGui);
  resources_->LoadViewTemplates("first.xml");
  resources_->LoadViewTemplates("second.xml");

  // A template for another platform is not registered at all, so looking it up gives null.
  EXPECT_EQ(resources_->FindViewTemplate("OnlyMac"), nullptr);
  // The first file's Mac-only window is dropped, so the second file's window of that name is found.
  EXPECT_EQ(resources_->FindXmlByTagAndName("Window", "Mac")->Attribute("Title"), "second mac window");
  // Platform may be a list; "Mac,Win" includes Win, so the window stays.
  EXPECT_EQ(resources_->FindXmlByTagAndName("Window", "Both")->Attribute("Title"), "shown");
  auto label = resources_->FindViewTemplate("Label");
  ASSERT_NE(label, nullptr);
  // The value of Title-Win takes the place of Title, and the suffixed attribute is removed, so
  // readers only ever need the plain name.
  EXPECT_EQ(label->Attribute("Title"), "win");
  EXPECT_FALSE(label->HasAttribute("Title-Win"));
}

TEST_F(DAppResourcesTest, TemplatesWithoutANameAreNotRegistered) {
  root_.Write("xml/first.xml", kFirstGui);
  resources_->LoadViewTemplates("first.xml");
  // Buttons with a missing or empty ViewTemplate are passed over, and the other templates of the
  // same block are still registered.
  EXPECT_EQ(resources_->FindViewTemplate(""), nullptr);
  EXPECT_NE(resources_->FindViewTemplate("Shared"), nullptr);
}

// Windows are numbered after the platform filter: the first file gives Player (0) and Both (1), so
// index 2 is the second file's Player.
TEST_F(DAppResourcesTest, FindXmlByTagCountsAcrossDocuments) {
  root_.Write("xml/first.xml", kFirstGui);
  root_.Write("xml/second.xml", kSecondGui);
  resources_->LoadViewTemplates("first.xml");
  resources_->LoadViewTemplates("second.xml");
  // The first document has none, the second two.
  EXPECT_EQ(resources_->FindXmlByTag("PreferencesWindow", 0)->Attribute("Name"), "p1");
  EXPECT_EQ(resources_->FindXmlByTag("PreferencesWindow", 1)->Attribute("Name"), "p2");
  // An index past the last match gives null.
  EXPECT_EQ(resources_->FindXmlByTag("PreferencesWindow", 2), nullptr);
  // The counter runs on from the first document into the second.
  EXPECT_EQ(resources_->FindXmlByTag("Window", 2)->Attribute("Title"), "second player");
  // The tag has to match in full; "Windows" does not find a Window.
  EXPECT_EQ(resources_->FindXmlByTag("Windows", 0), nullptr);
}

TEST_F(DAppResourcesTest, MissingAndMalformedFilesRegisterNothingAndMissingOnesAreSilent) {
  root_.Write("xml/first.xml", kFirstGui);
  resources_->LoadViewTemplates("first.xml");
  {
    // The capture ends before the malformed file is loaded, so only the missing file is held to
    // silence.
    LogCapture log;
    resources_->LoadViewTemplates("missing.xml");
    EXPECT_EQ(log.Text(), "");
  }
  // The Button is never closed, so the whole file is rejected. Its "Shared" must not replace the
  // one already registered, and its document must not join the search.
  root_.Write("xml/bad.xml", "<gui><ViewTemplates><Button ViewTemplate=\"Shared\"></gui>");
  resources_->LoadViewTemplates("bad.xml");
  EXPECT_EQ(resources_->FindViewTemplate("Shared")->Attribute("Title"), "first");
  EXPECT_EQ(resources_->FindXmlByTag("Window", 0)->Attribute("Name"), "Player");
}

TEST_F(DAppResourcesTest, ClearingTemplatesKeepsTheDocuments) {
  root_.Write("xml/first.xml", kFirstGui);
  resources_->LoadViewTemplates("first.xml");
  // Taken before the clearing, to show below that the pointer outlives the table entry.
  auto kept = resources_->FindViewTemplate("Shared");
  resources_->ClearViewTemplates();
  EXPECT_EQ(resources_->FindViewTemplate("Shared"), nullptr);
  // Windows are found through the loaded documents, which the clearing leaves alone.
  EXPECT_NE(resources_->FindXmlByTagAndName("Window", "Player"), nullptr);
  // An element handed out stays valid on its own.
  EXPECT_EQ(kept->Attribute("Title"), "first");
}

TEST_F(DAppResourcesTest, ImageSetsComeFromEveryElementOfTheListAndTheLastOfANameWins) {
  std::vector<std::string> madeFrom;
  // Stands in for the real creator: it notes the tag of each element it receives and copies the
  // name and source, so that the lookups below can tell the sets apart.
  DAppResources::SetImageSetCreator([&](const std::shared_ptr<DXml>& element) {
    madeFrom.push_back(element->Tag());
    auto set = Zell::DCreate<Zell::DObject>();
    set->SetStringForKeyPath("Name", element->Attribute("Name"));
    set->SetStringForKeyPath("Source", element->Attribute("Source"));
    return set;
  });
  root_.Write("xml/images.xml", R"(<ImageSetList>
    text between
    <ImageSet Name="Play" Source="first"/>
    <!-- a comment -->
    <Anything Name="Stop" Source="stop"/>
    <ImageSet Name="Play" Source="second"/>
    <ImageSet Source="unnamed"/>
    <ImageSet Name="Mac" Platform="Mac"/>
  </ImageSetList>)");
  resources_->LoadImageSets("images.xml");
  // The creator is called once for each element, whatever its tag, and also for the first "Play"
  // that is replaced later. Text, comments and the element for Mac never reach it.
  EXPECT_EQ(madeFrom, (std::vector<std::string>{"ImageSet", "Anything", "ImageSet", "ImageSet"}));
  EXPECT_EQ(resources_->FindImageSetByName("Play")->AsStringForKeyPath("Source"), "second");
  EXPECT_EQ(resources_->FindImageSetByName("Stop")->AsStringForKeyPath("Source"), "stop");
  // Unlike a view template, an image set without a name is registered, under the empty name.
  EXPECT_EQ(resources_->FindImageSetByName("")->AsStringForKeyPath("Source"), "unnamed");
  EXPECT_EQ(resources_->FindImageSetByName("Mac"), nullptr);
}

TEST_F(DAppResourcesTest, ADocumentWithoutAnImageSetListRegistersNothing) {
  int made = 0;
  // Counts the calls, so a single element handed over by mistake would show.
  DAppResources::SetImageSetCreator([&](const std::shared_ptr<DXml>&) {
    ++made;
    return Zell::DCreate<Zell::DObject>();
  });
  root_.Write("xml/gui.xml", kFirstGui);
  // The root of this file is gui, not ImageSetList, so none of its elements is taken for an image
  // set.
  resources_->LoadImageSets("gui.xml");
  resources_->LoadImageSets("missing.xml");
  // A null document, which is what malformed XML gives, is accepted and ignored.
  resources_->AddImageSets(nullptr);
  EXPECT_EQ(made, 0);
}

// Starts the test product's application, loads the folder's templates into its registry and
// reports what the lookup finds.
[[noreturn]] void ReportTemplateLookup(const TemporaryFolder& folder) {
  // Set ahead of the first call into the application, so that whatever reads the variable there
  // gets the temporary folder.
  setenv("XDG_RUNTIME_DIR", folder.At("runtime").c_str(), 1);
  // Static, so the pointers stay valid for the rest of the process; like the arguments of main,
  // the list ends with a null pointer.
  static char program[] = "tavrel-test";
  static char* argv[] = {program, nullptr};
  Zell::DApplication::SetProcessArguments(1, argv);
  Zell::DAppRes()->AddDirectory(folder.Path());
  Zell::DAppRes()->LoadViewTemplates("gui.xml");
  auto found = Zell::FindAppViewTemplate("Shared");
  // Written to stderr because EXPECT_EXIT matches only that stream. A failed lookup prints an
  // empty title instead of following a null pointer.
  std::fprintf(stderr, "title=%s missing=%d\n", found ? found->Attribute("Title").c_str() : "",
               Zell::FindAppViewTemplate("Missing") == nullptr);
  std::fflush(stderr);
  // Ends the child at once, without static destructors or exit handlers; since open streams need
  // not be flushed either, the flush comes first.
  std::_Exit(0);
}

// The object factory finds templates through this lookup; it reads the running application's
// registry and never starts an application itself.
TEST(FindAppViewTemplate, ReadsTheApplicationsRegistry) {
  // Asked before any application exists, the lookup answers null; the next check shows that asking
  // did not create one.
  EXPECT_EQ(Zell::FindAppViewTemplate("Shared"), nullptr);
  EXPECT_EQ(Zell::DAppIfCreated(), nullptr);

  // This style only forks, so the child goes on with the folder and files made below instead of
  // running the test again from its start.
  GTEST_FLAG_SET(death_test_style, "fast");
  TemporaryFolder folder("tavrel-template-lookup");
  ASSERT_FALSE(folder.Path().empty());
  folder.Write("gui.xml", kFirstGui);
  folder.MakeFolder("runtime");
  // The XDG specification asks for a runtime folder that only its owner can access.
  chmod(folder.At("runtime").c_str(), 0700);
  EXPECT_EXIT(ReportTemplateLookup(folder), testing::ExitedWithCode(0), "title=first missing=1\n");
}

// The build copies resources/xml and resources/images beside every test program, where the
// application registers them.
TEST(ResourceFoldersBesideTheProgram, AreCopiedByTheBuild) {
  // readlink adds no terminator, so the zeroed buffer and the byte held back keep the text
  // terminated.
  char buffer[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // Also catches the -1 of a failed call, which the cast to size_t below would turn into a huge
  // length.
  ASSERT_GT(length, 0);
  const auto folder = std::filesystem::path(std::string(buffer, static_cast<size_t>(length))).parent_path();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "xml"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "images"));
  // This is the customary placeholder that keeps an otherwise empty folder in Git; it is no
  // resource and must not be copied along.
  EXPECT_FALSE(std::filesystem::exists(folder / "xml" / ".gitkeep"));
}

}  // namespace
