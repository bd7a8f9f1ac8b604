/*
 * Checks how preferences travel between memory, their XML file and the application object. The
 * fixture points the configuration folder at a temporary one; a forked child then starts the
 * application, creates a ProductPreferences, which reads the file, and changes settings, which
 * rewrites it. The child sends one line of results through Report, and the parent compares that
 * line and then the file left on disk. The application's names must be set before the preferences
 * are created, because the file's path is built from them. The last test uses a plain fork
 * instead, so that it can kill the child in the middle of its writes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QVariant>

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/DPreferences.h"
#include "core/properties/DPropertyT.h"
#include "core/util/DTemporaryFile.h"
#include "core/xml/DXml.h"
#include "support/HostileXml.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using tavrel::test::LogCapture;
using tavrel::test::TemporaryFolder;

// Compared byte for byte with the files written, so the spaces around the equals signs matter.
constexpr const char* kHeader = "<?xml version = \"1.0\" encoding = \"utf-8\" ?>";
constexpr const char* kIdentifier = "org.tavrel.preferences-test";
constexpr const char* kName = "Prefs Test";

// A product's preferences: the framework's setting and one of its own.
class ProductPreferences : public Zell::DPreferences {
 public:
  Zell::DPropertyT<bool> muteInactives_{this, "MuteInactives"};
};

// Counts the complete rewrites of one file: every write lands by a rename into the folder.
class WriteCounter {
 public:
  // Only events after the watch is added are counted, so the counter has to be built just before
  // the action it measures. IN_CLOSE_WRITE also catches a write made directly into the file, which
  // a watch for renames alone would miss.
  WriteCounter(const std::string& folder, const std::string& name) : name_(name) {
    // Non-blocking, so that the read in Count ends with an error once the queue is empty instead
    // of waiting for the next event.
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~WriteCounter() {
    if (fd_ >= 0) close(fd_);
  }
  // Drains the waiting events and returns the total since construction, not since the last call. A
  // test that calls it twice, as with afterRead and afterChange, gets a running sum.
  int Count() {
    // The records are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t length = read(fd_, buffer, sizeof buffer);
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // A length of zero means the event carries no name. Events for temporaries in the same
        // folder carry a different name and are passed over.
        if (event->len > 0 && name_ == event->name) ++count_;
        // The records vary in size: len covers the name and its zero padding, so the next header
        // starts right after both.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

// Each test has its own configuration and runtime folders. A scenario that needs the application
// runs in a forked child (a process starts its application once) and reports on standard error;
// the files it leaves are checked by the test itself.
class DPreferencesTest : public testing::Test {
 protected:
  void SetUp() override {
    // In this style the forked child goes on from the current state, so it shares root_ and the
    // environment set here. The "threadsafe" style would run the test again from its start in a
    // new process with a root_ of its own, and the parent would look for files in the wrong
    // folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_FALSE(root_.Path().empty());
    // The old values have to be taken before the first setenv below overwrites them.
    Remember("XDG_CONFIG_HOME");
    Remember("XDG_RUNTIME_DIR");
    Remember("HOME");
    setenv("XDG_CONFIG_HOME", root_.MakeFolder("config").c_str(), 1);
    const std::string runtime = root_.MakeFolder("runtime");
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  // Keeps "not set" apart from "set to an empty text", so that TearDown can unset a variable that
  // did not exist before.
  void Remember(const std::string& name) {
    const char* value = getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }

  // Holds for the default arguments of StartApplication, where pathName is empty and the name
  // gives the last folder.
  std::string Folder() const { return root_.At(std::string("config/Quillmarsh/") + kName); }
  std::string File() const { return Folder() + "/" + kIdentifier + ".xml"; }

  TemporaryFolder root_{"tavrel-preferences"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Starts the test product's application in this process and names it for these tests; the
// product's own preferences object keeps its own identifier and file.
std::shared_ptr<Zell::DApplication> StartApplication(const std::string& name = kName, const std::string& pathName = "",
                                                     const std::string& identifier = kIdentifier) {
  // Static, so that the pointers handed to the application stay valid after this function returns.
  static char program[] = "tavrel-test";
  static char* argv[] = {program, nullptr};
  Zell::DApplication::SetProcessArguments(1, argv);
  auto application = Zell::DApp();
  application->name_ = name;
  application->pathName_ = pathName;
  application->identifier_ = identifier;
  return application;
}

// Ends the child with code 0 without running destructors or exit handlers, so nothing is written
// at shutdown and the child's copies of the fixture's objects do no clean-up. EXPECT_EXIT searches
// standard error for the expected text, so log lines around the reported one do no harm.
[[noreturn]] void Report(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(0);
}

// Creating the preferences alone writes no file, hence before=0. In byte order upper case sorts
// before lower case, so alpha comes last although it was set first. LogLevel appears with its
// default of 0 although nothing set it.
TEST_F(DPreferencesTest, TheFileIsCreatedByTheFirstChangeWithTheHeaderAndKeysInByteOrder) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        const bool before = fs::exists(File());
        preferences->SetStringForKeyPath("alpha", "lower-case keys come last");
        preferences->muteInactives_ = true;
        Report("before=" + std::to_string(before));
      },
      testing::ExitedWithCode(0), "before=0\n");
  EXPECT_EQ(TemporaryFolder::Read(File()),
            std::string(kHeader) +
                "\n<Preferences LogLevel=\"0\" MuteInactives=\"1\" alpha=\"lower-case keys come last\"/>\n");
}

struct LocationCase {
  const char* label;
  const char* name;
  const char* pathName;
  const char* expected;  // relative to the configuration folder
};

class PreferencesLocation : public DPreferencesTest, public testing::WithParamInterface<LocationCase> {};

// Assigning logLevel_ is there just to force a write, which shows the folder chosen. With "Player"
// and "Folder" the path name wins; with both empty that level of the path is left out.
TEST_P(PreferencesLocation, FollowsPathNameThenName) {
  const auto& row = GetParam();
  EXPECT_EXIT(
      {
        StartApplication(row.name, row.pathName);
        Zell::DCreate<ProductPreferences>()->logLevel_ = 2;
        Report("done");
      },
      testing::ExitedWithCode(0), "done\n");
  EXPECT_TRUE(fs::is_regular_file(root_.At(std::string("config/") + row.expected))) << row.expected;
}

// The label becomes part of the test's name, so it may hold only letters, digits and underscores
// and must differ from row to row.
INSTANTIATE_TEST_SUITE_P(Names, PreferencesLocation,
                         testing::Values(LocationCase{"NameOnly", "Player", "",
                                                      "Quillmarsh/Player/org.tavrel.preferences-test.xml"},
                                         LocationCase{"PathNameWins", "Player", "Folder",
                                                      "Quillmarsh/Folder/org.tavrel.preferences-test.xml"},
                                         LocationCase{"Neither", "", "", "Quillmarsh/org.tavrel.preferences-test.xml"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DPreferencesTest, WithoutXdgConfigHomeTheFileLiesUnderHomeConfig) {
  setenv("HOME", root_.MakeFolder("home").c_str(), 1);
  // A relative value counts as no value, as the XDG rules ask, so both rounds expect the same
  // folder. The cast gives the two list entries one type. The variable still holds
  // "relative/config" after the loop, so the child below starts with that case.
  for (const char* configured : {static_cast<const char*>(nullptr), "relative/config"}) {
    if (configured)
      setenv("XDG_CONFIG_HOME", configured, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Zell::DPreferences::ConfigurationFolder(), root_.At("home/.config"));
  }
  EXPECT_EXIT(
      {
        StartApplication();
        Zell::DCreate<ProductPreferences>()->logLevel_ = 1;
        Report("done");
      },
      testing::ExitedWithCode(0), "done\n");
  EXPECT_TRUE(
      fs::is_regular_file(root_.At(std::string("home/.config/Quillmarsh/") + kName + "/" + kIdentifier + ".xml")));
}

// Foo is no declared setting, yet it is kept and written back. The child element is dropped, and
// MuteInactives, missing from the file, is added with its default. These differences together cost
// one write, not one for each attribute.
TEST_F(DPreferencesTest, ReadingAppliesEveryAttributeAndRewritesOnceWithTheDeclaredDefaults) {
  root_.Write(std::string("config/Quillmarsh/") + kName + "/" + kIdentifier + ".xml",
              std::string(kHeader) + "\n<Preferences LogLevel=\"3\" Foo=\"bar\"><Ignored/></Preferences>\n");
  EXPECT_EXIT(
      {
        StartApplication();
        WriteCounter writes(Folder(), std::string(kIdentifier) + ".xml");
        auto preferences = Zell::DCreate<ProductPreferences>();
        Report("level=" + std::to_string(preferences->logLevel_()) + " foo=" + preferences->AsStringForKeyPath("Foo") +
               " writes=" + std::to_string(writes.Count()));
      },
      testing::ExitedWithCode(0), "level=3 foo=bar writes=1\n");
  EXPECT_EQ(TemporaryFolder::Read(File()),
            std::string(kHeader) + "\n<Preferences Foo=\"bar\" LogLevel=\"3\" MuteInactives=\"0\"/>\n");
}

TEST_F(DPreferencesTest, AFileThatAlreadyHoldsTheStateIsNotRewritten) {
  // The text already has the declared settings and the exact form a write would give. Leaving out
  // MuteInactives would make reading add it and rewrite the file, as in the test before.
  const std::string text = std::string(kHeader) + "\n<Preferences Foo=\"bar\" LogLevel=\"3\" MuteInactives=\"1\"/>\n";
  root_.Write(std::string("config/Quillmarsh/") + kName + "/" + kIdentifier + ".xml", text);
  EXPECT_EXIT(
      {
        StartApplication();
        WriteCounter writes(Folder(), std::string(kIdentifier) + ".xml");
        auto preferences = Zell::DCreate<ProductPreferences>();
        const int afterRead = writes.Count();
        preferences->muteInactives_ = false;
        Report("mute=" + std::to_string(preferences->muteInactives_()) + " afterRead=" + std::to_string(afterRead) +
               " afterChange=" + std::to_string(writes.Count()));
      },
      testing::ExitedWithCode(0), "mute=0 afterRead=0 afterChange=1\n");
}

TEST_F(DPreferencesTest, ADamagedFileIsKeptAsBadAndTheDefaultsStay) {
  // Cut short, and nested deeper than the parser's stack allows behind a document type.
  for (const std::string& damaged :
       {std::string("<Preferences LogLevel=\"3\" Foo="), tavrel::test::DoctypeHiddenNesting()}) {
    SCOPED_TRACE(damaged.substr(0, 40));
    // Clears what the round before kept, so the text compared below must come from this round.
    std::filesystem::remove(File() + ".bad");
    root_.Write(std::string("config/Quillmarsh/") + kName + "/" + kIdentifier + ".xml", damaged);
    EXPECT_EXIT(
        {
          StartApplication();
          LogCapture log;
          auto preferences = Zell::DCreate<ProductPreferences>();
          const bool logged = log.Contains("Parse Xml Error: ");
          const int level = preferences->logLevel_();
          preferences->muteInactives_ = true;  // overwrites nothing that was kept
          Report("logged=" + std::to_string(logged) + " level=" + std::to_string(level));
        },
        testing::ExitedWithCode(0), "logged=1 level=0\n");
    // The damaged bytes are moved aside unchanged, and the new file starts from the defaults. The
    // cut text did contain LogLevel="3" before its break, but the child reports level 0: nothing
    // of a half-read file is applied.
    EXPECT_EQ(TemporaryFolder::Read(File() + ".bad"), damaged);
    EXPECT_EQ(TemporaryFolder::Read(File()),
              std::string(kHeader) + "\n<Preferences LogLevel=\"0\" MuteInactives=\"1\"/>\n");
  }
}

// The value still changes in memory, as level=4 shows; only the file is left out. A path built
// from an empty identifier would end in "/.xml", which is the name checked at the end.
TEST_F(DPreferencesTest, AnEmptyIdentifierWritesNothing) {
  EXPECT_EXIT(
      {
        StartApplication(kName, "", "");
        auto preferences = Zell::DCreate<ProductPreferences>();
        preferences->muteInactives_ = true;
        preferences->logLevel_ = 4;
        Report("level=" + std::to_string(preferences->logLevel_()));
      },
      testing::ExitedWithCode(0), "level=4\n");
  EXPECT_FALSE(fs::exists(Folder() + "/.xml"));
}

// Runs in the test process itself, so it needs that no other test has started an application here;
// that is why the others do so only in children. Setting a value must not create the application
// as a side effect.
TEST_F(DPreferencesTest, WithoutAnApplicationNothingIsReadOrWrittenAndNoApplicationIsMade) {
  auto preferences = Zell::DCreate<ProductPreferences>();
  preferences->logLevel_ = 2;
  EXPECT_EQ(preferences->logLevel_(), 2);
  EXPECT_EQ(Zell::DAppIfCreated(), nullptr);
  EXPECT_EQ(Zell::DPrefs(), nullptr);
  EXPECT_FALSE(fs::exists(root_.At("config/Quillmarsh")));
}

TEST_F(DPreferencesTest, AFailedWriteIsLoggedOnceAndTheValuesStayInMemory) {
  // A folder where the file should be: reading skips it and every write fails.
  root_.MakeFolder(std::string("config/Quillmarsh/") + kName + "/" + kIdentifier + ".xml");
  // Three changes mean three failed writes but one message. The capture starts after the
  // preferences are created, so it holds only what the writes log. Each comparison adds 1 for a
  // line that begins with the message.
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        LogCapture log;
        preferences->logLevel_ = 1;
        preferences->logLevel_ = 2;
        preferences->muteInactives_ = true;
        int messages = 0;
        for (const auto& line : log.Lines()) messages += line.find("Cannot write the preferences file ") == 0;
        Report("messages=" + std::to_string(messages) + " level=" + std::to_string(preferences->logLevel_()));
      },
      testing::ExitedWithCode(0), "messages=1 level=2\n");
  // The failed writes must not have replaced the folder with a file.
  EXPECT_TRUE(fs::is_directory(File()));
}

// The counter starts after the two assignments, so their writes are not in the sum. Clear then
// rewrites once for LogLevel and once for MuteInactives, giving writes=2. Both also leave the
// application's dictionary, and logLevel_ reads as its default of 0 again.
TEST_F(DPreferencesTest, ChangesAreMirroredAndClearRewritesOncePerSetSetting) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        preferences->logLevel_ = 3;
        preferences->muteInactives_ = true;
        const std::string mirrored = Zell::DApp()->DictionaryValue("LogLevel");
        WriteCounter writes(Folder(), std::string(kIdentifier) + ".xml");
        preferences->Clear();
        const bool emptied =
            !Zell::DApp()->HasDictionaryValue("LogLevel") && !Zell::DApp()->HasDictionaryValue("MuteInactives");
        Report("mirrored=" + mirrored + " emptied=" + std::to_string(emptied) +
               " writes=" + std::to_string(writes.Count()) + " level=" + std::to_string(preferences->logLevel_()));
      },
      testing::ExitedWithCode(0), "mirrored=3 emptied=1 writes=2 level=0\n");
}

// Settings named like the Qt application's own properties, from the file at start or from a call,
// are settings like any other: Qt's quit rule, the program's name and its style stay as they were.
TEST_F(DPreferencesTest, SettingsNeverReachTheQtApplicationsProperties) {
  fs::create_directories(Folder());
  std::ofstream(File()) << kHeader
                        << "\n<Preferences quitOnLastWindowClosed=\"true\" applicationName=\"Hijacked\""
                           " styleSheet=\"* { color: red }\"/>\n";
  // The name is taken before the preferences exist, since creating them reads
  // applicationName="Hijacked" from the file. Qt's own default for quitOnLastWindowClosed is true,
  // so quit=0 shows that the application turned it off and that neither the file's "true" nor the
  // call's "1" turned it on again.
  EXPECT_EXIT(
      {
        StartApplication();
        const QString name = QCoreApplication::applicationName();
        auto preferences = Zell::DCreate<ProductPreferences>();
        preferences->SetStringForKeyPath("quitOnLastWindowClosed", "1");
        preferences->SetStringForKeyPath("objectName", "renamed");
        auto* qt = qobject_cast<QApplication*>(QCoreApplication::instance());
        Report("quit=" + std::to_string(qt->quitOnLastWindowClosed()) +
               " name=" + std::to_string(QCoreApplication::applicationName() == name) +
               " style=" + qt->styleSheet().toStdString() + " object=" + qt->objectName().toStdString() +
               " mirrored=" + Zell::DApp()->DictionaryValue("applicationName") + "," +
               preferences->AsStringForKeyPath("quitOnLastWindowClosed"));
      },
      testing::ExitedWithCode(0), "quit=0 name=1 style= object= mirrored=Hijacked,1\n");
}

// The null check keeps two null pointers from passing as the same object.
TEST_F(DPreferencesTest, DPrefsIsTheApplicationsPreferences) {
  EXPECT_EXIT(
      {
        auto application = StartApplication();
        auto preferences = Zell::DPrefs();
        Report("same=" + std::to_string(preferences && preferences == application->Preferences()) +
               " type=" + preferences->Type());
      },
      testing::ExitedWithCode(0), "same=1 type=Preferences\n");
}

// Tries a null shared pointer and an empty weak pointer, because each goes through its own setter.
// Both must refuse before touching the stored text.
TEST_F(DPreferencesTest, StoringANullObjectReturnsFalseAndKeepsTheOldText) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        preferences->SetStringForKeyPath("RecentList", "old");
        const bool strong = preferences->SetObjectForKeyPath("RecentList", nullptr);
        const bool weak = preferences->SetWeakObjectForKeyPath("RecentList", std::weak_ptr<Zell::DObject>());
        Report("strong=" + std::to_string(strong) + " weak=" + std::to_string(weak) +
               " text=" + preferences->AsStringForKeyPath("RecentList"));
      },
      testing::ExitedWithCode(0), "strong=0 weak=0 text=old\n");
}

// The object becomes an Object element with its settings as attributes and its children nested
// inside. The child process parses the stored text again instead of comparing it whole, so the
// test doesn't depend on the element's exact layout.
TEST_F(DPreferencesTest, AnObjectIsStoredAsTheTextOfItsElement) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        auto list = Zell::DCreate<Zell::DObject>();
        list->SetStringForKeyPath("Name", "Recent");
        auto entry = Zell::DCreate<Zell::DObject>();
        entry->SetStringForKeyPath("Path", "/a & b.mov");
        list->AddChild(entry, -1);
        const bool stored = preferences->SetObjectForKeyPath("RecentList", list);
        auto parsed = Zell::DXml::Create(preferences->AsStringForKeyPath("RecentList"));
        auto element = parsed ? parsed->ChildByTag("Object") : nullptr;
        auto child = element ? element->ChildByTag("Object") : nullptr;
        Report("stored=" + std::to_string(stored) + " name=" + (element ? element->Attribute("Name") : "") +
               " path=" + (child ? child->Attribute("Path") : ""));
      },
      testing::ExitedWithCode(0), "stored=1 name=Recent path=/a & b.mov\n");
  // The whole file still parses, the stored text escaped inside one attribute.
  auto file = Zell::DXml::Create(TemporaryFolder::Read(File()));
  // An assertion, not an expectation, because the next line uses the pointer.
  ASSERT_NE(file, nullptr);
  auto element = file->ChildByTag("Preferences");
  ASSERT_NE(element, nullptr);
  // The text is escaped twice on disk, once as the object's own XML and once as an attribute of
  // the file. Attribute undoes the outer layer only, so "&" still reads as "&amp;" here.
  EXPECT_NE(element->Attribute("RecentList").find("Path=\"/a &amp; b.mov\""), std::string::npos);
}

// The setting holds text, not the object, so each read parses it again. Renaming the first result
// to "Changed" therefore leaves the second one with "Recent", and the two pointers differ.
TEST_F(DPreferencesTest, AStoredObjectIsRebuiltByTheFactoryAsANewObjectEachTime) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        auto list = Zell::DCreate<Zell::DObject>();
        list->SetStringForKeyPath("Name", "Recent");
        for (const char* path : {"/a & b.mov", "/c.mov"}) {
          auto entry = Zell::DCreate<Zell::DObject>();
          entry->SetStringForKeyPath("Path", path);
          // Both entries go in with index -1 and are expected back in the order they were added.
          list->AddChild(entry, -1);
        }
        preferences->SetObjectForKeyPath("RecentList", list);
        auto first = preferences->AsObjectForKeyPath("RecentList");
        std::string text = first ? first->Type() + ":" + first->AsStringForKeyPath("Name") : "null";
        if (first)
          for (const auto& child : first->ChildObjects()) text += "," + child->AsStringForKeyPath("Path");
        // A change to the object read is no change of the setting.
        if (first) first->SetStringForKeyPath("Name", "Changed");
        auto second = preferences->AsObjectForKeyPath("RecentList");
        text += std::string(" distinct=") + (first && second && first != second ? "1" : "0");
        text += " again=" + (second ? second->AsStringForKeyPath("Name") : "null");
        Report(text);
      },
      testing::ExitedWithCode(0), "Object:Recent,/a & b.mov,/c.mov distinct=1 again=Recent\n");
}

// Each key fails at another step: Missing has no value, Plain isn't XML, Unknown is well formed
// but names no known type, and Broken is cut short. LogLevel is a declared setting whose text is a
// number. The space after each word is part of the expected line.
TEST_F(DPreferencesTest, TextThatMakesNoObjectReadsAsNull) {
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        preferences->SetStringForKeyPath("Plain", "old");
        preferences->SetStringForKeyPath("Unknown", "<NoSuchType Name=\"x\"/>");
        preferences->SetStringForKeyPath("Broken", "<Object");
        std::string text;
        for (const char* key : {"Missing", "Plain", "Unknown", "Broken", "LogLevel"})
          text += std::string(key) + "=" + (preferences->AsObjectForKeyPath(key) ? "object " : "null ");
        Report(text);
      },
      testing::ExitedWithCode(0), "Missing=null Plain=null Unknown=null Broken=null LogLevel=null \n");
}

// A write killed before its rename leaves its temporary beside the file: the next start removes it
// and reads the file itself. The user's files beside it, and the temporary of a writer that is still
// running, stay.
TEST_F(DPreferencesTest, ReadingRemovesTheTemporaryOfAKilledWriteAndNothingElse) {
  fs::create_directories(Folder());
  std::ofstream(File()) << kHeader << "\n<Preferences LogLevel=\"3\"/>\n";
  std::string killed;
  {
    // Left behind as by a kill: its writer's lock is gone, its name stays.
    Zell::DTemporaryFile writer(File());
    killed = writer.Path();
    // The second hard link keeps the file reachable past the end of the writer's scope; the rename
    // after it gives the file its original name back.
    ASSERT_EQ(link(killed.c_str(), (killed + ".kept").c_str()), 0);
  }
  ASSERT_EQ(rename((killed + ".kept").c_str(), killed.c_str()), 0);
  // Ten minutes in the past. The user's files get the same age, so age alone can't be what tells
  // them from the leftover.
  const timespec old[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, killed.c_str(), old, 0), 0);
  // Both names begin with the file's own name, so a clean-up that matched on that alone would
  // delete them.
  const std::vector<std::string> users{File() + ".backup", File() + ".abcdef"};
  for (const auto& path : users) {
    std::ofstream(path) << "user's";
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  }
  // Declared in the test's outer scope, so it is still open, and its file in use, while the child
  // starts and cleans up.
  Zell::DTemporaryFile running(File());
  ASSERT_TRUE(running.IsOpen());
  EXPECT_EXIT(
      {
        StartApplication();
        auto preferences = Zell::DCreate<ProductPreferences>();
        Report("level=" + std::to_string(preferences->logLevel_()));
      },
      testing::ExitedWithCode(0), "level=3\n");
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(File()));
  EXPECT_TRUE(fs::exists(running.Path()));
  for (const auto& path : users) EXPECT_TRUE(fs::exists(path)) << path;
}

// A child makes a thousand changes, each rewriting the file, and is killed after a varying number
// of them, so that the kill lands at different points of a write. Whatever survives must parse and
// hold a counter no older than the last change the child reported; so must every state of the file
// that a reader meets meanwhile.
TEST_F(DPreferencesTest, KillingTheProcessDuringChangesNeverLeavesAnUnparsableFile) {
  constexpr int kChanges = 1000;
  // Memory-backed when the machine has it: a thousand synchronised writes per child stay quick.
  std::optional<TemporaryFolder> memory;
  // The folder object lives outside this block because its files must last through all the rounds.
  // If it can't be made, the test goes on in the folder from SetUp, which also saved the variable
  // that TearDown restores.
  if (fs::is_directory("/dev/shm")) {
    memory.emplace("tavrel-preferences-kill", "/dev/shm");
    if (!memory->Path().empty()) setenv("XDG_CONFIG_HOME", memory->Path().c_str(), 1);
  }
  // Asked for after the variable may have changed, so that parent and child mean the same file.
  const std::string configuration = Zell::DPreferences::ConfigurationFolder();
  const std::string file = configuration + "/Quillmarsh/" + kName + "/" + kIdentifier + ".xml";
  // A large setting makes each write long enough for kills to land inside it.
  const std::string padding(16 * 1024, 'x');
  // Before the first change, early, spread out, and past the end (the child finishes).
  const int kKillPoints[] = {0, 1, 2, 3, 7, 19, 50, 120, 300, 650, kChanges + 1};
  // The rounds share one file, so each child starts by reading what the killed one before it left
  // behind.
  for (int round = 0; round < static_cast<int>(std::size(kKillPoints)); ++round) {
    const int killAfter = kKillPoints[round];
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _Exit and must not return into the test, or the remaining rounds
    // would run twice.
    if (child == 0) {
      close(pipeFds[0]);
      StartApplication();
      auto preferences = Zell::DCreate<ProductPreferences>();
      // Padding and Round are stored before the first Counter, so a file with a counter from this
      // round also holds this round's number.
      preferences->SetStringForKeyPath("Padding", padding);
      preferences->SetInt32ForKeyPath("Round", round);
      for (int n = 1; n <= kChanges; ++n) {
        preferences->SetInt32ForKeyPath("Counter", n);
        const char done = 1;
        // Sent only after the change has returned, so n bytes read by the parent mean that the
        // file has already held Counter n.
        if (write(pipeFds[1], &done, 1) != 1) break;
      }
      std::_Exit(0);
    }
    // The child then holds the only write end. In the last round 1001 reports are awaited but 1000
    // come, and the loop below ends only because read returns 0 once the child exits.
    close(pipeFds[1]);
    int reported = 0;
    int torn = 0;
    char byte;
    // The count is tested first: with a kill point of 0 nothing is read and the child is killed
    // straight away.
    while (reported < killAfter && read(pipeFds[0], &byte, 1) == 1) {
      ++reported;
      // A reader between two changes meets the file at any point of the child's next write, and
      // the time this takes moves the kill to a different point of it.
      auto snapshot = Zell::DXml::Create(TemporaryFolder::Read(file));
      // Counted here and checked after the child is reaped, so a bad snapshot doesn't end the test
      // with the child still running.
      if (!snapshot || !snapshot->ChildByTag("Preferences")) ++torn;
    }
    // Killing comes before closing the pipe, otherwise the child could die of SIGPIPE between two
    // changes instead of at some point of a write. A child that has already finished is harmless
    // here, as its process id stays reserved until waitpid.
    kill(child, SIGKILL);
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_EQ(torn, 0) << "round " << round;
    if (!fs::exists(file)) {
      // Killed before its first write completed.
      EXPECT_EQ(reported, 0) << "round " << round;
      continue;
    }
    auto document = Zell::DXml::Create(TemporaryFolder::Read(file));
    ASSERT_NE(document, nullptr) << "round " << round;
    auto element = document->ChildByTag("Preferences");
    ASSERT_NE(element, nullptr) << "round " << round;
    // Holds even without a report, since Padding is the first change of the first child and is in
    // the file from its first write on.
    EXPECT_EQ(element->Attribute("Padding"), padding) << "round " << round;
    // Without a report the file may still be the one from the round before, whose Round and
    // Counter say nothing about this child.
    if (reported > 0) {
      EXPECT_EQ(element->AttributeAsInt("Round", -1), round);
      const int counter = element->AttributeAsInt("Counter", -1);
      // The child runs on until the signal arrives: after 7 reports the file may hold 7, 8 or
      // more, but not 6.
      EXPECT_GE(counter, reported) << "round " << round;
      EXPECT_LE(counter, kChanges) << "round " << round;
    }
    // A start that finds an unparsable file keeps it under this name, so its absence shows that
    // this child could read what the previous kill left.
    EXPECT_FALSE(fs::exists(file + ".bad")) << "round " << round;
  }
}

}  // namespace
