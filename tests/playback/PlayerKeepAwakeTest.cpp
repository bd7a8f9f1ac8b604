// Keeping the screen awake while playing: the refresh schedule, and the player's inhibit of a screen-
// saver service that the test runs on a private bus of its own (never the user's session bus).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/application/DApp.h"
#include "core/object/DCreate.h"
#include "playback/KeepAwakeSchedule.h"
#include "playback/PlayerController.h"
#include "playback/ScreenSaverInhibitor.h"
#include "views/QtApplication.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

namespace tavrel::test {
namespace {

using Tavrel::KeepAwakeSchedule;
using Tavrel::PlayState;
using Tavrel::ScreenSaverInhibitor;

// ---- The schedule ----

struct ScheduleCase {
  // Becomes the suffix of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  // Seconds. The expected counts match a refresh at every half of this: 600 gives one each 300 s,
  // 2 gives one each second, while 0 and 1 give none.
  int32_t timeout;
  int64_t seconds;  // played from the start, one tick a second
  int screenSaverRefreshes;
  int idleRefreshes;
};

class KeepAwakeScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

// Ticks through each case second by second and compares totals, so a refresh that is missed or
// doubled anywhere in the run shows up as a wrong count.
TEST_P(KeepAwakeScheduleTest, RefreshesOncePerBucket) {
  const ScheduleCase& c = GetParam();
  KeepAwakeSchedule schedule;
  schedule.Reset();
  // A start on a bucket's first second: the first tick refreshes both.
  const int64_t start = 1'800'000'000 - 1'800'000'000 % 600;
  // Worked example: with timeout 600 and 900 ticks, the screen saver is due at offsets 0, 300 and
  // 600, which makes 3, and idle is due every 30 s, which makes 30.
  int screenSaver = 0;
  int idle = 0;
  for (int64_t t = start; t < start + c.seconds; ++t) {
    const KeepAwakeSchedule::Due due = schedule.Tick(t, c.timeout);
    // Each flag adds 0 or 1, so the sums count the ticks that were due.
    screenSaver += due.screenSaver;
    idle += due.idle;
  }
  EXPECT_EQ(screenSaver, c.screenSaverRefreshes);
  EXPECT_EQ(idle, c.idleRefreshes);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, KeepAwakeScheduleTest,
                         ::testing::Values(ScheduleCase{"TenMinutesEveryFiveAcrossAQuarterHour", 600, 900, 3, 30},
                                           ScheduleCase{"OffNeverRefreshesTheScreenSaver", 0, 900, 0, 30},
                                           ScheduleCase{"OneSecondIsTooSmall", 1, 120, 0, 4},
                                           ScheduleCase{"TwoSecondsEverySecond", 2, 10, 10, 1}),
                         [](const ::testing::TestParamInfo<ScheduleCase>& info) {
                           return std::string(info.param.name);
                         });

// 3000, 3001 and 3002 share one 30-second bucket and one 300-second bucket, so only the Reset can
// make the last tick due again. The first tick also shows that a new schedule is due without a
// Reset.
TEST(KeepAwakeScheduleReset, TheFirstTickAfterAStartRefreshes) {
  KeepAwakeSchedule schedule;
  EXPECT_TRUE(schedule.Tick(3000, 600).idle);
  EXPECT_FALSE(schedule.Tick(3001, 600).idle);
  schedule.Reset();
  const KeepAwakeSchedule::Due due = schedule.Tick(3002, 600);
  EXPECT_TRUE(due.idle);
  EXPECT_TRUE(due.screenSaver);
}

// ---- The player on a private bus ----

constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=FOLDER</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// A bus daemon of the test's own, with no service activation; stopped with the object.
class PrivateBus {
 public:
  PrivateBus() {
    std::string config = kConfig;
    // The 6 is the length of the FOLDER placeholder; the daemon then creates its socket inside the
    // temporary folder.
    config.replace(config.find("FOLDER"), 6, folder_.Path());
    const std::string path = folder_.Path() + "/bus.conf";
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the daemon reads it.
    std::ofstream(path) << config;
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the daemon stays the direct child of daemon_, so terminate and kill reach it.
    // --print-address=1 writes the address to standard output, where the constructor reads it.
    daemon_.setArguments({QStringLiteral("--config-file=") + QString::fromStdString(path), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    daemon_.start();
    // An early return leaves address_ empty, which Running reports as false.
    if (!daemon_.waitForStarted(int(kWaitLimit.count()))) return;
    QElapsedTimer timer;
    timer.start();
    while (!daemon_.canReadLine() && timer.elapsed() < kWaitLimit.count()) daemon_.waitForReadyRead(100);
    // If no line came within the limit, this reads nothing or an unfinished line. The trim removes
    // the newline, which is not part of the address.
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  // Connections are closed before the daemon they talk to is stopped. The daemon gets 3 seconds to
  // end by itself, then is killed and waited for again.
  ~PrivateBus() {
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(3000);
  }

  bool Running() const { return !address_.isEmpty(); }
  // Qt keeps connections in a process-wide table by name, so each name must be unique. It is
  // recorded here for the destructor to close.
  QDBusConnection Connect(const QString& name) {
    connections_.push_back(name);
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  // Declared before daemon_, so it is destroyed after it: the socket folder outlasts the process
  // that uses it.
  TemporaryFolder folder_{"tavrel-private-bus"};
  QProcess daemon_;
  QString address_;
  std::vector<QString> connections_;
};

// The screen-saver service: hands out cookies and takes them back.
class TestScreenSaver : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Returning false tells Qt that the message was not handled, and Qt then answers the caller with
  // an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(ScreenSaverInhibitor::kInterface)) return false;
    if (message.member() == QLatin1String("Inhibit")) {
      ++inhibitCalls;
      // Cookies run 17, 18 and so on. The cookie is recorded before the reply is sent, so a test
      // can see it here while the player is still waiting for its answer.
      const uint32_t cookie = nextCookie++;
      cookies.insert(cookie);
      connection.send(message.createReply(QVariant::fromValue(cookie)));
      return true;
    }
    if (message.member() == QLatin1String("UnInhibit")) {
      // An unknown cookie is ignored. A missing argument reads as 0, which is never handed out
      // because the numbers start at 17.
      cookies.erase(message.arguments().value(0).toUInt());
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

  std::set<uint32_t> cookies;
  int inhibitCalls = 0;
  uint32_t nextCookie = 17;
};

class AwakePlayer : public PlayerController {
 public:
  // Points the player at the test's bus instead of the base class's choice.
  QDBusConnection ScreenSaverBus() const override { return bus; }
  void Tick() { KeepSystemAwake(); }
  // A placeholder that is not connected; a test must assign a real connection before the player
  // starts playing.
  QDBusConnection bus{QString()};
};

class PlayerKeepAwake : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Zell::DApp());
    ASSERT_TRUE(bus_.Running()) << "dbus-daemon did not start (package dbus)";
    // The service and the player get separate connections, so their messages pass through the
    // daemon as they would between two programs. The service name is not claimed here: each test
    // decides when the service appears.
    service_ = bus_.Connect(QStringLiteral("tavrel-test-screensaver"));
    ASSERT_TRUE(service_.isConnected());
    ASSERT_TRUE(service_.registerVirtualObject(QString::fromLatin1(ScreenSaverInhibitor::kPath), &screenSaver_));
    player_ = Zell::DCreate<AwakePlayer>();
    playerBus_ = bus_.Connect(QStringLiteral("tavrel-test-player"));
    player_->bus = playerBus_;
    ASSERT_TRUE(player_->bus.isConnected());
    // Time moves only when a test changes now_, so the bucket edges are exact.
    player_->SetWallClock([this] { return now_; });
    // Once the observers of the base are registered from Init, this second call adds none.
    player_->AddModelObservers();
  }
  void TearDown() override {
    // The player goes first, while the bus is still up. The object is then unregistered because
    // the connection holds a plain pointer to screenSaver_, which is destroyed before bus_ closes
    // that connection.
    player_.reset();
    service_.unregisterObject(QString::fromLatin1(ScreenSaverInhibitor::kPath));
  }

  bool RegisterService() { return service_.registerService(QString::fromLatin1(ScreenSaverInhibitor::kService)); }
  // Means only that an inhibitor exists and no reply is outstanding; the call may have failed, so
  // tests check IsHeld separately.
  bool Settled() { return player_->Inhibitor() && !player_->Inhibitor()->IsPending(); }

  // First member, so destroyed last, after everything that uses the bus.
  PrivateBus bus_;
  QDBusConnection service_{QString()};
  // Kept apart from the player so that a test can give the same connection to a second player.
  QDBusConnection playerBus_{QString()};
  TestScreenSaver screenSaver_;
  std::shared_ptr<AwakePlayer> player_;
  // Works out to 1'800'000'000, the first second of a 30-second bucket: adding 29 stays inside it
  // and adding 30 enters the next.
  int64_t now_ = 1'800'000'010 - 1'800'000'010 % 30;
};

TEST_F(PlayerKeepAwake, PlayingHoldsOneInhibitAndPausingReleasesIt) {
  ASSERT_TRUE(RegisterService());
  player_->SetPlayState(PlayState::Starting);
  player_->SetPlayState(PlayState::Playing);
  // Both sides are checked because the service stores the cookie before the player has received
  // it.
  ASSERT_TRUE(WaitFor([&] { return screenSaver_.cookies.size() == 1 && player_->Inhibitor()->IsHeld(); }));
  // The ticks while it is held ask for nothing more.
  for (int i = 0; i < 100; ++i, now_ += 1) player_->Tick();
  // Passing through Restarting must neither release the inhibit nor take another, so the count
  // stays at 1 after this and the 100 ticks, which cross several buckets.
  player_->SetPlayState(PlayState::Restarting);
  player_->SetPlayState(PlayState::Playing);
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  EXPECT_EQ(screenSaver_.inhibitCalls, 1);

  player_->SetPlayState(PlayState::Paused);
  ASSERT_TRUE(WaitFor([&] { return screenSaver_.cookies.empty(); }));
  EXPECT_FALSE(player_->Inhibitor()->IsHeld());

  // A pause before the service answered gives the cookie back on its reply.
  player_->SetPlayState(PlayState::Playing);
  player_->SetPlayState(PlayState::Paused);
  // The call count is part of the condition because the cookie set is already empty before the
  // second Inhibit arrives.
  ASSERT_TRUE(WaitFor([&] { return screenSaver_.inhibitCalls == 2 && Settled(); }));
  // Waits again since the player's UnInhibit may still be on its way when the player has settled.
  EXPECT_TRUE(WaitFor([&] { return screenSaver_.cookies.empty(); }));
  EXPECT_FALSE(player_->Inhibitor()->IsHeld());
}

TEST_F(PlayerKeepAwake, TheThirtySecondRefreshTakesItAgainAfterAFailureOrARestart) {
  LogCapture log;
  // No service yet: the call fails, and so does the first tick's.
  player_->SetPlayState(PlayState::Playing);
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  player_->Tick();
  ASSERT_TRUE(WaitFor([&] { return Settled(); }));
  EXPECT_FALSE(player_->Inhibitor()->IsHeld());
  int failures = 0;
  for (const std::string& line : log.Lines())
    failures += line.find("failed to inhibit the screen saver") != std::string::npos;
  // Two calls failed, one from the start and one from the tick, but a repeated failure is logged
  // once.
  EXPECT_EQ(failures, 1) << log.Text();

  ASSERT_TRUE(RegisterService());
  // Still in the bucket of the failed tick, so no new call goes out although the service now
  // exists.
  now_ += 29;
  player_->Tick();
  EXPECT_FALSE(player_->Inhibitor()->IsPending());
  now_ += 1;
  player_->Tick();
  ASSERT_TRUE(WaitFor([&] { return player_->Inhibitor()->IsHeld() && screenSaver_.cookies.size() == 1; }));

  // The service restarts and knows no cookie: the next bucket takes a new one.
  service_.unregisterService(QString::fromLatin1(ScreenSaverInhibitor::kService));
  // The same object plays the restarted service, so its memory of cookies is cleared by hand.
  screenSaver_.cookies.clear();
  ASSERT_TRUE(RegisterService());
  // The player must first notice that the name lost its owner; while it still believed it held the
  // inhibit, the next tick would ask for nothing.
  ASSERT_TRUE(WaitFor([&] { return !player_->Inhibitor()->IsHeld(); }));
  now_ += 30;
  player_->Tick();
  ASSERT_TRUE(WaitFor([&] { return player_->Inhibitor()->IsHeld() && screenSaver_.cookies.size() == 1; }));
  // The two early failures are not counted, since nobody owned the name and they never reached
  // this object.
  EXPECT_EQ(screenSaver_.inhibitCalls, 2);
}

TEST_F(PlayerKeepAwake, ThePlayerGoingAwayReleasesTheInhibit) {
  ASSERT_TRUE(RegisterService());
  player_->SetPlayState(PlayState::Playing);
  ASSERT_TRUE(WaitFor([&] { return screenSaver_.cookies.size() == 1; }));
  player_.reset();
  EXPECT_TRUE(WaitFor([&] { return screenSaver_.cookies.empty(); }));

  // Gone before the service answered: the cookie granted afterwards is given back all the same.
  auto player = Zell::DCreate<AwakePlayer>();
  player->bus = playerBus_;
  player->AddModelObservers();
  player->SetPlayState(PlayState::Playing);
  // The reply cannot have been handled yet because no events were processed since the call, so the
  // player is destroyed with the request outstanding.
  ASSERT_TRUE(player->Inhibitor() && player->Inhibitor()->IsPending());
  player.reset();
  // Without the call count this would pass at once, as the set is still empty from the first half.
  EXPECT_TRUE(WaitFor([&] { return screenSaver_.inhibitCalls == 2 && screenSaver_.cookies.empty(); }));
}

TEST(PlayerKeepAwakeWithoutBus, OneLogLineAndNothingElse) {
  ASSERT_TRUE(Zell::DApp());
  auto player = Zell::DCreate<AwakePlayer>();
  // Nothing listens at this path, so the connection fails, but its name stays in Qt's table until
  // the disconnect at the end.
  player->bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tavrel-bus"),
                                              QStringLiteral("tavrel-test-no-bus"));
  ASSERT_FALSE(player->bus.isConnected());
  player->AddModelObservers();
  LogCapture log;
  // Three full rounds of play, tick and pause, so a message repeated per start or per tick would
  // be counted more than once.
  for (int i = 0; i < 3; ++i) {
    player->SetPlayState(PlayState::Playing);
    player->Tick();
    player->SetPlayState(PlayState::Paused);
  }
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("no session bus") != std::string::npos;
  EXPECT_EQ(lines, 1) << log.Text();
  EXPECT_EQ(player->Inhibitor(), nullptr);
  QDBusConnection::disconnectFromBus(QStringLiteral("tavrel-test-no-bus"));
}

}  // namespace
}  // namespace tavrel::test
