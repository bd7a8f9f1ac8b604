/*
 * Checks what DWorkspace puts on the clipboard, shows in the file manager and opens, and how
 * DKeyboard maps Qt modifier bits. The fixture installs a launcher whose two functions record
 * their arguments in opened_ and shown_, and the tests compare those lists, so no desktop program
 * starts. A second fixture built on it sends a table of addresses through three opening calls. The
 * modifier cases use neither the launcher nor the application object.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include <ostream>
#include <string>
#include <vector>

#include "app/workspace/DKeyboard.h"
#include "app/workspace/DWorkspace.h"
#include "support/LogCapture.h"

namespace {

using Zell::DWorkspace;

// The desktop is replaced by a launcher that records every call.
class DWorkspaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // SetLauncher hands back the launcher it replaces, and TearDown reinstalls it. The lambdas
    // capture this, so leaving them in place would let later calls reach a destroyed fixture.
    previous_ = DWorkspace::SetLauncher({[this](const QUrl& url) {
                                           opened_.push_back(url);
                                           return true;
                                         },
                                         [this](const std::vector<std::string>& items) {
                                           shown_.push_back(items);
                                           return fileManagerAnswers_;
                                         }});
  }
  void TearDown() override { DWorkspace::SetLauncher(previous_); }

  // QGuiApplication keeps referring to argc and argv, so these members are declared before
  // application_: they are built first and destroyed last.
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QGuiApplication application_{argc_, argv_};
  DWorkspace::Launcher previous_;
  std::vector<QUrl> opened_;
  std::vector<std::vector<std::string>> shown_;
  // The recording file manager's answer; false makes ShowInFilesystem fall back to opening the
  // folder.
  bool fileManagerAnswers_ = true;
};

TEST_F(DWorkspaceTest, CopyPathToClipboardPutsTheEncodedFileAddress) {
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  DWorkspace::CopyPathToClipboard("/Movies/a b.mov");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "file:///Movies/a%20b.mov");
  DWorkspace::CopyPathToClipboard("/Filme/Été #1.mov");
  // The UTF-8 bytes of É are C3 89 and those of é are C3 A9. The # has to become %23, since a bare
  // one would begin the address's fragment.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "file:///Filme/%C3%89t%C3%A9%20%231.mov");
  // A name that is not UTF-8 keeps its bytes.
  DWorkspace::CopyPathToClipboard("/Filme/caf\xe9 1.mov");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "file:///Filme/caf%E9%201.mov");

  // Nothing that cannot be an absolute address reaches the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // The empty and the relative path must both leave the text set just above untouched.
  DWorkspace::CopyPathToClipboard("");
  DWorkspace::CopyPathToClipboard("relative/a.mov");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
}

TEST_F(DWorkspaceTest, ShowInFilesystemPassesEachPathAsOneItem) {
  // Quotes, spaces, a semicolon and a tilde would be split or interpreted by a shell; one item
  // that decodes back to the same path shows that none of them was.
  const std::string path = "/Movies/my \"best\" take; rm -rf ~.mov";
  DWorkspace::ShowInFilesystem(path);
  ASSERT_EQ(shown_.size(), 1u);
  ASSERT_EQ(shown_[0].size(), 1u);
  // The item is a file address rather than a plain path, so it is decoded before the comparison.
  EXPECT_EQ(QUrl(QString::fromStdString(shown_[0][0])).toLocalFile().toStdString(), path);
  EXPECT_TRUE(opened_.empty());

  DWorkspace::ShowInFilesystem("");
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(DWorkspaceTest, ShowInFilesystemOpensTheFolderWithoutAFileManager) {
  fileManagerAnswers_ = false;
  DWorkspace::ShowInFilesystem("/Movies/a b/c.mov");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(opened_[0].isLocalFile());
  EXPECT_EQ(opened_[0].toLocalFile().toStdString(), "/Movies/a b");
}

TEST_F(DWorkspaceTest, LocalPathsOpenAsFileAddresses) {
  // Parsed as an address, the ? would begin a query and be lost from the path.
  DWorkspace::OpenUrl("/Movies/a b?.mov");
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(opened_[0].isLocalFile());
  EXPECT_EQ(opened_[0].toLocalFile().toStdString(), "/Movies/a b?.mov");
  EXPECT_FALSE(DWorkspace::OpenLocalFile("a.mov"));
  EXPECT_EQ(opened_.size(), 1u);
  DWorkspace::OpenUrl("/Movies/caf\xe9.mov");
  ASSERT_EQ(opened_.size(), 2u);
  // Compared in escaped form because the lone byte E9 is not valid UTF-8 and would not survive
  // decoding to text.
  EXPECT_EQ(opened_[1].toString(QUrl::FullyEncoded).toStdString(), "file:///Movies/caf%E9.mov");
}

struct AddressCase {
  const char* name;
  std::string text;
  // Both the expected result of OpenRemoteUrl and whether the launcher is reached at all.
  bool opens;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because TestWithParam would bring in a second testing::Test base.
class RemoteAddressTest : public DWorkspaceTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(RemoteAddressTest, OnlyHttpAndHttpsOpen) {
  // Starts before the calls so that their refusals are captured.
  tavrel::test::LogCapture capture;
  EXPECT_EQ(DWorkspace::OpenRemoteUrl(GetParam().text), GetParam().opens);
  DWorkspace::OpenUrl(GetParam().text);
  DWorkspace::OpenWithBrowser(GetParam().text);
  if (GetParam().opens) {
    // One entry from each of the three calls above, with the address unchanged.
    ASSERT_EQ(opened_.size(), 3u);
    for (const QUrl& url : opened_) EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), GetParam().text);
  } else {
    EXPECT_TRUE(opened_.empty());
    // For the empty text only the absence of an opening is required, not a log line.
    if (!GetParam().text.empty()) {
      EXPECT_TRUE(capture.Contains("refused to open"));
    }
  }
}

// NoHost has nothing between the second and third slash, and Blank has a space inside the host;
// both are refused although their scheme is allowed.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteAddressTest,
                         testing::Values(AddressCase{"Https", "https://example.com/update?v=2", true},
                                         AddressCase{"Http", "http://example.com/", true},
                                         AddressCase{"FileAddress", "file:///etc/passwd", false},
                                         AddressCase{"Script", "javascript:alert(1)", false},
                                         AddressCase{"OtherScheme", "ftp://example.com/a", false},
                                         AddressCase{"NoHost", "https:///path", false},
                                         AddressCase{"Relative", "example.com/a", false},
                                         AddressCase{"Blank", "https://exa mple.com/", false},
                                         AddressCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

struct ModifierCase {
  const char* name;
  int qt;
  int keys;
};

void PrintTo(const ModifierCase& c, std::ostream* os) { *os << c.name; }

class DKeyboardTest : public testing::TestWithParam<ModifierCase> {};

TEST_P(DKeyboardTest, MapsQtModifiers) { EXPECT_EQ(Zell::DKeyboard::FromQtModifiers(GetParam().qt), GetParam().keys); }

// Shift with Control gives 3 and Alt gives 4, so all three give 7. Meta alone gives 0, and the
// keypad bit in the last case adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DKeyboardTest,
    testing::Values(ModifierCase{"None", Qt::NoModifier, 0},
                    ModifierCase{"ShiftAndControl", Qt::ShiftModifier | Qt::ControlModifier, 3},
                    ModifierCase{"Alt", Qt::AltModifier, 4}, ModifierCase{"MetaIsNone", Qt::MetaModifier, 0},
                    ModifierCase{"All", Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier,
                                 7}),
    [](const testing::TestParamInfo<ModifierCase>& info) { return std::string(info.param.name); });

}  // namespace
