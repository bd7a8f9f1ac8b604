// The update check: when it is due, how the feed's reply is read, what each answer shows and
// stores, and the round trip through a loopback server. The clock is fixed, alerts are answered
// by the test and nothing reaches the desktop: the workspace's launcher is replaced.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ShellTesting.h"
#include "app/LoopbackHttpServer.h"
#include "app/workspace/DWorkspace.h"
#include "core/object/DCreate.h"
#include "core/util/DTime.h"
#include "core/util/SystemInfo.h"
#include "shell/SAppController.h"
#include "shell/SAppPreferences.h"
#include "shell/SplashController.h"
#include "support/HostileXml.h"
#include "support/LogCapture.h"
#include "views/QtApplication.h"
#include "views/alert/DAlert.h"

namespace {

// Seconds since the epoch, the unit in which the tests below count a day as 86400. The settings
// file test spells this number out as text, so a change here needs the same change there.
constexpr long long kNow = 1'800'000'000;
constexpr std::int64_t kEarlier = 1'700'000'000;  // the stored time of an earlier check

// The clock never advances, so tests can compare a stored time with kNow for equality, even after
// waiting for an answer from the server.
long long FixedNow() { return kNow; }

// An alert as the user saw it, with the stored time of the last check at that moment.
struct SeenAlert : tavrel::test::SeenAlert {
  // Set by the fixture's modal runner while the dialog is still up. No test stores -1, so it
  // cannot be mistaken for a time that was really read.
  std::int64_t lastCheckWhenShown = -1;
};

// A reply of the feed with these children of "Update".
std::string Feed(const std::string& children) {
  // The children go in as raw markup with nothing escaped, so a caller that wants a literal "&" or
  // "<" in a text has to write the entity itself.
  return "<?xml version=\"1.0\"?><Feed><Update>" + children + "</Update></Feed>";
}
std::string Feed(const std::string& latest, const std::string& url, const std::string& more = "") {
  return Feed("<LatestVersion>" + latest + "</LatestVersion><UpdateUrl>" + url + "</UpdateUrl>" + more);
}

const tavrel::test::SeenAlert kFailed{"Error", "Check for updates failed.", "Please try again later.", {"OK"}};
tavrel::test::SeenAlert UpToDate(const std::string& latest) {
  return {"", "You're up-to-date!", "Tavrel " + latest + " is currently the newest version available.", {"OK"}};
}
// The button list is compared in order, so the accepting button has to come before the cancelling
// one.
tavrel::test::SeenAlert Newer(const std::string& latest) {
  return {"Update Available",
          "A newer version of Tavrel is available!",
          "Tavrel " + latest + " is available for download",
          {"Update Now", "Cancel"}};
}

class UpdateCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    tavrel::test::QtApplication();
    tavrel::test::ProductApplication();
    // Removed before the preferences object is created, so that a time or frequency left by an
    // earlier run cannot decide whether a check is due.
    std::filesystem::remove(tavrel::test::PreferencesFile());
    preferences_ = Zell::DCreate<SAppPreferences>();
    controller_->preferences_ = preferences_;
    // A fixed running version keeps the comparisons independent of the product's own. It equals
    // the default reply's "2.0" below, so a test that sets nothing else gets an up-to-date answer.
    controller_->version_ = std::string("2.0.0.0");
    previousClock_ = Zell::DTime::SetClock(FixedNow);
    answer_.Set(tavrel::test::HttpReply::Make(200, "OK", Feed("2.0", "https://example.test/")));
    // Points the controller at the loopback server. The setter returns the settings it replaced,
    // as the clock's and launcher's setters do, and TearDown hands them back.
    previousFeed_ = SAppController::SetUpdateFeed({server_.Url(SAppController::kUpdateFeedPath)});
    previousLauncher_ = Zell::DWorkspace::SetLauncher({[this](const QUrl& url) {
                                                         opened_.push_back(url.toString().toStdString());
                                                         return true;
                                                       },
                                                       nullptr});
    Zell::DAlert::SetModalRunner([this](QDialog& dialog) {
      // Read before the button is pressed: this is what lets a test tell a time stored before the
      // alert from one stored after the user's answer.
      const std::int64_t lastCheck = preferences_->checkForUpdateLastTime_();
      alerts_.push_back({tavrel::test::AnswerAlert(dialog, press_), lastCheck});
    });
  }
  // The runner and the launcher are global and capture this fixture, so both have to go before it
  // is destroyed. The clock and the feed are put back so that the next test starts from the
  // product's own settings.
  void TearDown() override {
    Zell::DAlert::SetModalRunner(nullptr);
    Zell::DWorkspace::SetLauncher(previousLauncher_);
    SAppController::SetUpdateFeed(previousFeed_);
    Zell::DTime::SetClock(previousClock_);
    std::filesystem::remove(tavrel::test::PreferencesFile());
  }

  // Takes the base type, so the stored time is not part of the comparison and a test that cares
  // checks it separately. The checks do not stop at the first mismatch, so a failure reports all
  // the fields that differ.
  static void ExpectAlert(const tavrel::test::SeenAlert& seen, const tavrel::test::SeenAlert& expected) {
    EXPECT_EQ(seen.title, expected.title);
    EXPECT_EQ(seen.message, expected.message);
    EXPECT_EQ(seen.informative, expected.informative);
    EXPECT_EQ(seen.buttons, expected.buttons);
  }

  // Declared before the server, and so destroyed after it: the server's handler reads this holder
  // for as long as the server lives.
  tavrel::test::HttpReplyHolder answer_;
  // The reply is fetched anew for each request, so a test can replace the default answer after
  // SetUp has run.
  tavrel::test::LoopbackHttpServer server_{[this](const tavrel::test::HttpRequestSeen&) { return answer_.Get(); }};
  std::shared_ptr<SAppController> controller_ = Zell::DCreate<SAppController>();
  std::shared_ptr<SAppPreferences> preferences_;
  std::vector<SeenAlert> alerts_;
  std::vector<std::string> opened_;
  // Title of the button to press. It is read when an alert comes up, so it has to be set before
  // the call that shows the alert.
  std::string press_;
  Zell::DTime::CalendarClock previousClock_ = nullptr;
  // After SetUp this holds the product's default feed, which the test of the default address reads
  // from here.
  SAppController::UpdateFeedSettings previousFeed_;
  Zell::DWorkspace::Launcher previousLauncher_;
};

// The bound is strict: daily is not due at 86400 seconds but is at 86401. The function is static
// and takes the elapsed time as an argument, so no fixture or clock is needed.
TEST(UpdateCheckDueTest, EachFrequencyWaitsMoreThanItsInterval) {
  struct Row {
    const char* frequency;
    std::int64_t elapsed;
    bool due;
  };
  constexpr std::int64_t day = 86400;
  // The longest elapsed time there is, to show that "N" stays not due whatever the interval. Its
  // opposite at the end of the table would overflow if an interval were subtracted from it.
  const std::int64_t farPast = std::numeric_limits<std::int64_t>::max();
  for (const Row& row :
       {Row{"N", farPast, false}, Row{"N", 0, false}, Row{"D", day, false}, Row{"D", day + 1, true},
        Row{"M", 30 * day, false}, Row{"M", 30 * day + 1, true}, Row{"W", 7 * day, false}, Row{"W", 7 * day + 1, true},
        // Anything but the exact letters is weekly.
        Row{"", 7 * day + 1, true}, Row{"d", day + 1, false}, Row{"d", 7 * day + 1, true}, Row{"NN", 7 * day + 1, true},
        // A clock set back is never due.
        Row{"D", -1, false}, Row{"W", std::numeric_limits<std::int64_t>::min(), false}}) {
    EXPECT_EQ(SAppController::IsUpdateCheckDue(row.frequency, row.elapsed), row.due)
        << "\"" << row.frequency << "\" after " << row.elapsed << " s";
  }
}

TEST_F(UpdateCheckTest, TheLaunchCheckAsksOnlyWhenDueAndAnAnswerStoresItsTime) {
  // Not due: never, one day exactly, a clock set back past the stored time.
  for (auto [frequency, last] : {std::pair<const char*, std::int64_t>{"N", 0}, {"D", kNow - 86400}, {"W", kNow + 5}}) {
    preferences_->checkForUpdateFrequence_ = std::string(frequency);
    preferences_->checkForUpdateLastTime_ = last;
    // The elapsed times here are 1,800,000,000, 86400 and -5 seconds. That nothing was sent for
    // them shows in the request count after the due check below, which has to be exactly one.
    controller_->CheckForUpdates();
  }
  // A first launch (stored 0) with the default weekly frequency checks at once, silently.
  preferences_->checkForUpdateFrequence_ = std::string("W");
  // Zero makes the elapsed time 1,800,000,000 seconds, far beyond the 604800 of a week. It also
  // clears the kNow + 5 left by the loop, so kNow can come only from the answer.
  preferences_->checkForUpdateLastTime_ = 0;
  controller_->CheckForUpdates();
  // The answer arrives after CheckForUpdates has returned, so the test waits for the stored time,
  // the one visible trace of a silent check.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return preferences_->checkForUpdateLastTime_() == kNow; }));
  EXPECT_EQ(server_.Requests().size(), 1u);
  // The default reply names the running version, so an automatic check has nothing to show. The
  // message is streamed only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(alerts_.empty()) << alerts_.front().message;
  // Written to the settings file at once.
  const std::string file = tavrel::test::TemporaryFolder::Read(tavrel::test::PreferencesFile());
  EXPECT_NE(file.find("CheckForUpdateLastTime=\"1800000000\""), std::string::npos) << file;
}

TEST_F(UpdateCheckTest, WithoutPreferencesTheLaunchCheckDoesNothing) {
  // Clears the controller's pointer only. The fixture keeps its own, which the modal runner would
  // read if an alert did come up.
  controller_->preferences_ = std::shared_ptr<Zell::DPreferences>();
  controller_->CheckForUpdates();
  // Calls the answer's handler directly, so that its path without preferences is covered too and
  // not just the decision whether to ask.
  controller_->HandleUpdateResponse(Feed("2.0", "https://example.test/"), 200, "", true);
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(UpdateCheckTest, TheReplyIsTheFirstUpdateElementsChildren) {
  struct Row {
    const char* label;
    std::string body;
    bool read;
    std::map<std::string, std::string> values;
  };
  // In the depth-first row the Update inside Old is met before its sibling, so version 1 is read
  // and not 2. An Update that is the root itself counts as found, but without child elements the
  // reply is still unread.
  const std::vector<Row> rows = {
      {"plain", Feed("2.1", "https://a.test/"), true, {{"LatestVersion", "2.1"}, {"UpdateUrl", "https://a.test/"}}},
      {"first depth-first",
       "<Feed><Old><Update><LatestVersion>1</LatestVersion></Update></Old><Update><LatestVersion>2</LatestVersion>"
       "</Update></Feed>",
       true,
       {{"LatestVersion", "1"}}},
      {"later duplicate wins", Feed("<A>1</A><B>x</B><A>2</A>"), true, {{"A", "2"}, {"B", "x"}}},
      {"comments and text skipped", Feed("text<!-- note --><A>1</A>"), true, {{"A", "1"}}},
      {"empty child", Feed("<A/>"), true, {{"A", ""}}},
      {"not XML", "<html><body>Bad gateway", false, {}},
      {"empty body", "", false, {}},
      {"no Update", "<Feed><Other>1</Other></Feed>", false, {}},
      {"no children", "<Update/>", false, {}},
      {"only text", "<Update>2.1</Update>", false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::map<std::string, std::string> values;
    EXPECT_EQ(SAppController::ParseUpdateReply(row.body, values), row.read);
    // Compared for the failing rows too: a reply that cannot be read has to leave the map empty.
    EXPECT_EQ(values, row.values);
  }
}

TEST_F(UpdateCheckTest, EachAnswerShowsItsAlertAndOnlyA200StoresTheTime) {
  struct Row {
    const char* label;
    int status;
    std::string body;
    bool automatic;
    std::string running;
    std::optional<tavrel::test::SeenAlert> alert;
  };
  const std::string url = "https://example.test/download";
  // Versions compare part by part as numbers, with missing parts as zero: 2.10 is newer than 2.9
  // because 10 > 9, though as text it would sort lower, and 2.0 equals 2.0.0.0. An automatic check
  // keeps quiet about failures and about being up to date, but still shows a newer version. An
  // address that is not a web address fails the whole reply, even when its version is newer.
  const std::vector<Row> rows = {
      {"server error, manual", 500, Feed("9.0", url), false, "2.0.0.0", kFailed},
      {"server error, automatic", 500, Feed("9.0", url), true, "2.0.0.0", std::nullopt},
      {"no answer, manual", 0, "", false, "2.0.0.0", kFailed},
      {"200 not XML, manual", 200, "<html>Oops", false, "2.0.0.0", kFailed},
      {"200 not XML, automatic", 200, "<html>Oops", true, "2.0.0.0", std::nullopt},
      {"200 nested beyond the parser's stack, manual", 200, tavrel::test::DoctypeHiddenNesting(), false, "2.0.0.0",
       kFailed},
      {"no UpdateUrl", 200, Feed("<LatestVersion>9.0</LatestVersion>"), false, "2.0.0.0", kFailed},
      {"empty LatestVersion", 200, Feed("", url), false, "2.0.0.0", kFailed},
      {"local file address", 200, Feed("9.0", "file:///etc/passwd"), false, "2.0.0.0", kFailed},
      {"path address", 200, Feed("9.0", "/usr/bin/xterm"), false, "2.0.0.0", kFailed},
      {"other scheme", 200, Feed("9.0", "javascript:alert(1)"), true, "2.0.0.0", std::nullopt},
      {"same version", 200, Feed("2.0.0.0", url), false, "2.0.0.0", UpToDate("2.0.0.0")},
      {"2.0 against 2.0.0.0", 200, Feed("2.0", url), false, "2.0.0.0", UpToDate("2.0")},
      {"older, manual", 200, Feed("1.9", url), false, "2.0.0.0", UpToDate("1.9")},
      {"up to date, automatic", 200, Feed("2.0", url), true, "2.0.0.0", std::nullopt},
      {"2.0.0.1 against 2.0", 200, Feed("2.0.0.1", url), false, "2.0", Newer("2.0.0.1")},
      {"2.10 against 2.9", 200, Feed("2.10", url), false, "2.9", Newer("2.10")},
      {"newer, automatic", 200, Feed("3.0", url), true, "2.0.0.0", Newer("3.0")},
  };
  // Cancelling the offers keeps the launcher idle, so the check after the loop covers all the
  // rows, those with refused addresses included.
  press_ = "Cancel";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    alerts_.clear();
    // Reset for each row, because a row with status 200 leaves kNow behind and would hide whether
    // the next one stored anything.
    preferences_->checkForUpdateLastTime_ = kEarlier;
    controller_->version_ = row.running;
    // Created inside the loop so that it holds this row's lines alone; a response logged for an
    // earlier row cannot satisfy the check below.
    tavrel::test::LogCapture log;
    controller_->HandleUpdateResponse(row.body, row.status, "", row.automatic);
    // The status alone decides: a 200 whose body is not XML still stores the time, while a 500
    // with a well-formed reply does not.
    EXPECT_EQ(preferences_->checkForUpdateLastTime_(), row.status == 200 ? kNow : kEarlier);
    ASSERT_EQ(alerts_.size(), row.alert ? 1u : 0u);
    if (!row.alert) continue;
    ExpectAlert(alerts_[0], *row.alert);
    // Stored before the user answered.
    EXPECT_EQ(alerts_[0].lastCheckWhenShown, row.status == 200 ? kNow : kEarlier);
    // (A body longer than a log line is not logged.)
    if (row.alert->title == "Error" && row.body.size() < 1000) {
      // The body has to appear unchanged between the marks. With status 0 it is empty, so the
      // expected text is just the two marks with an empty line between them.
      EXPECT_TRUE(log.Contains("Response:\n---\n" + row.body + "\n---\n")) << log.Text();
    }
  }
  EXPECT_TRUE(opened_.empty());
}

TEST_F(UpdateCheckTest, OnlyTheAcceptButtonOpensTheDownloadPage) {
  const std::string url = "https://example.test/get?v=3";
  press_ = "Cancel";
  controller_->HandleUpdateResponse(Feed("3.0", url), 200, "", false);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_TRUE(opened_.empty());

  press_ = "Update Now";
  controller_->HandleUpdateResponse(Feed("3.0", url), 200, "", false);
  // The list was empty after the cancelled alert, so its single entry comes from this second call.
  EXPECT_EQ(opened_, std::vector<std::string>{url});

  // The reply's own texts are shown as they are; its accept title is the one that opens.
  alerts_.clear();
  opened_.clear();
  const std::string texts =
      "<AcceptButtonTitle>Get 3.0</AcceptButtonTitle><CancelButtonTitle>Later</CancelButtonTitle>"
      "<MessageText>New &amp; better</MessageText><InformativeText>See %1 notes</InformativeText><Extra>x</Extra>";
  // Two alerts but one opening in all. The feed's "&amp;" arrives as "&", "%1" is not taken for a
  // placeholder, and the unknown Extra element changes nothing.
  for (const char* pressed : {"Later", "Get 3.0"}) {
    press_ = pressed;
    controller_->HandleUpdateResponse(Feed("3.0", url, texts), 200, "", true);
  }
  ASSERT_EQ(alerts_.size(), 2u);
  ExpectAlert(alerts_[0], {"Update Available", "New & better", "See %1 notes", {"Get 3.0", "Later"}});
  EXPECT_EQ(opened_, std::vector<std::string>{url});
}

TEST_F(UpdateCheckTest, WithOneTitleForBothButtonsOnlyTheFirstOpensTheDownloadPage) {
  const std::string url = "https://example.test/get";
  const std::string same = "<AcceptButtonTitle>OK</AcceptButtonTitle><CancelButtonTitle>OK</CancelButtonTitle>";
  // The cancelling button goes first because the opened list is not cleared between the rounds: it
  // has to be still empty after Button2 and hold one address after Button1.
  for (const char* button : {"Button2", "Button1"}) {
    // Replaces the fixture's runner, which picks a button by title and could not tell these two
    // apart. The object name can. TearDown removes this runner as well.
    Zell::DAlert::SetModalRunner([button](QDialog& dialog) {
      auto* pressed = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
      ASSERT_NE(pressed, nullptr);
      pressed->click();
    });
    controller_->HandleUpdateResponse(Feed("3.0", url, same), 200, "", false);
    // The name is compared as a std::string, by content; two char pointers would be compared by
    // address.
    EXPECT_EQ(opened_, button == std::string("Button1") ? std::vector<std::string>{url} : std::vector<std::string>{})
        << button;
  }
}

// Texts of the reply are the feed's own: shown as they stand, never as markup, and no longer than an
// alert can show.
TEST_F(UpdateCheckTest, TheFeedsTextsShowAsPlainTextAndAreCapped) {
  struct Shown {
    QString message, informative, accept;
    bool allPlain = true;
  } shown;
  // The texts are copied out while the dialog exists. Without an alert the message would stay
  // empty and its check below would fail.
  Zell::DAlert::SetModalRunner([&shown](QDialog& dialog) {
    auto* message = dialog.findChild<QLabel*>("Message1");
    auto* informative = dialog.findChild<QLabel*>("Message2");
    ASSERT_TRUE(message && informative);
    shown = {message->text(), informative->text(), dialog.findChild<QPushButton*>("Button1")->text(),
             message->textFormat() == Qt::PlainText && informative->textFormat() == Qt::PlainText};
    dialog.reject();
  });
  // Long enough to go past the limit of the informative text as well as that of the button title.
  const std::string longText(100000, 'x');
  controller_->HandleUpdateResponse(
      Feed("3.0", "https://example.test/",
           "<MessageText>&lt;b&gt;Bold&lt;/b&gt;</MessageText><InformativeText>&lt;img src=\"/dev/zero\"&gt;" +
               longText + "</InformativeText><AcceptButtonTitle>" + longText + "</AcceptButtonTitle>"),
      200, "", false);
  // The parser turns the entities into real angle brackets, so the label receives what looks like
  // markup and has to show it literally.
  EXPECT_EQ(shown.message, QStringLiteral("<b>Bold</b>"));
  EXPECT_TRUE(shown.allPlain);
  EXPECT_TRUE(shown.informative.startsWith(QStringLiteral("<img src=\"/dev/zero\">xxx")))
      << shown.informative.left(40).toStdString();
  EXPECT_LE(shown.informative.size(), SAppController::kMaxUpdateTextLength);
  EXPECT_LE(shown.accept.size(), SAppController::kMaxUpdateButtonTitleLength);
  // Cutting the title must not leave a button without any text.
  EXPECT_GT(shown.accept.size(), 0);
}

// A feed's version of megabytes is named by its first characters in either alert: laid out whole, it
// took seconds.
TEST_F(UpdateCheckTest, ALongVersionIsCappedInEachAlert) {
  struct Row {
    const char* label;
    std::string latest;
    tavrel::test::SeenAlert expected;
  };
  const std::string zeros(3'000'000, '0');
  // The first part, 9 against the running 2, makes this newer, while "1." followed by zeros is
  // older. Both alerts that name a version are therefore reached with millions of digits.
  const std::string nines = "9." + std::string(3'000'000, '9');
  // The limit counts the whole version: "1." takes two characters of it, so two fewer zeros are
  // expected.
  const Row rows[] = {
      {"up to date", "1." + zeros, UpToDate("1." + zeros.substr(0, SAppController::kMaxUpdateVersionLength - 2))},
      {"newer", nines, Newer(nines.substr(0, SAppController::kMaxUpdateVersionLength))},
  };
  press_ = "Cancel";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    alerts_.clear();
    controller_->HandleUpdateResponse(Feed(row.latest, "https://example.test/"), 200, "", false);
    ASSERT_EQ(alerts_.size(), 1u);
    ExpectAlert(alerts_[0], row.expected);
  }
}

TEST_F(UpdateCheckTest, TheRequestEscapesItsValuesAndTheFeedIsHttpsByDefault) {
  const std::string& feed = previousFeed_.address;
  // A search from the end limited to position 0 can match only at the start, so this is a prefix
  // check.
  EXPECT_EQ(feed.rfind("https://", 0), 0u) << feed;
  EXPECT_TRUE(feed.ends_with(SAppController::kUpdateFeedPath)) << feed;
  // Holds a space, "&" and "=", which have to come out as %20, %26 and %3D. Left as they are,
  // "&x=1" would read as a further parameter of the query.
  controller_->version_ = std::string("2.0 beta&x=1");
  const std::string address = controller_->UpdateRequestAddress();
  EXPECT_EQ(address, server_.Url(SAppController::kUpdateFeedPath) + "?version=2.0%20beta%26x%3D1&OSVersion=" +
                         QUrl::toPercentEncoding(QString::fromStdString(Zell::OperatingSystemVersion())).toStdString() +
                         "&productid=XKTAVRL");
  // Strict mode refuses an address with characters that should have been escaped, where the
  // tolerant mode would quietly correct them.
  EXPECT_TRUE(QUrl(QString::fromStdString(address), QUrl::StrictMode).isValid());
}

TEST_F(UpdateCheckTest, AManualCheckThroughTheServerOffersTheNewerVersionAndOpensIt) {
  answer_.Set(tavrel::test::HttpReply::Make(200, "OK", Feed("2.1.0.0", "https://example.test/tavrel"),
                                            "Content-Type: text/xml\r\n"));
  press_ = "Update Now";
  preferences_->checkForUpdateLastTime_ = kEarlier;
  controller_->RequestUpdateInfo(false);
  // Opening the page is the last step of the chain, so once it is seen the alert has been answered
  // and the time stored, and the checks below need no further waiting.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return !opened_.empty(); }));
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.test/tavrel"});
  ASSERT_EQ(alerts_.size(), 1u);
  ExpectAlert(alerts_[0], Newer("2.1.0.0"));
  EXPECT_EQ(preferences_->checkForUpdateLastTime_(), kNow);

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, std::string(SAppController::kUpdateFeedPath) + "?version=2.0.0.0&OSVersion=" +
                                    Zell::OperatingSystemVersion() + "&productid=XKTAVRL");
}

TEST_F(UpdateCheckTest, AManualCheckAnsweredWithNotFoundFailsAndKeepsTheTime) {
  answer_.Set(tavrel::test::HttpReply::Make(404, "Not Found", "<html>gone</html>"));
  preferences_->checkForUpdateLastTime_ = kEarlier;
  controller_->RequestUpdateInfo(false);
  // This check is manual, so its failure raises an alert, and that alert is the sign that the
  // answer was handled. An automatic one would leave nothing to wait for.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return !alerts_.empty(); }));
  ExpectAlert(alerts_[0], kFailed);
  EXPECT_EQ(preferences_->checkForUpdateLastTime_(), kEarlier);
}

TEST_F(UpdateCheckTest, TheLaunchEndsWithTheCheck) {
  controller_->ApplicationInitialized();
  controller_->ApplicationLaunched();
  // The settings file was removed in SetUp, so no earlier check is on record and the launch finds
  // one due.
  ASSERT_TRUE(tavrel::test::WaitFor([&] { return preferences_->checkForUpdateLastTime_() == kNow; }));
  EXPECT_EQ(server_.Requests().size(), 1u);
  while (controller_->TaskCount() > 0) controller_->RunNextTask();
  // Closes what the launch opened, after its queued tasks have run. There may be no welcome
  // controller, hence the test of the pointer.
  if (auto welcome = controller_->WelcomeController()) welcome->TryToClose();
}

}  // namespace
