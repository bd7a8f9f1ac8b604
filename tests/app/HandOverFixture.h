#pragma once
// Shared by the hand-over tests: a private runtime folder, a Qt loop to serve the listener while a
// blocking sender runs on its own thread, and a log capture that may be written from both threads.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/util/Log.h"
#include "support/TemporaryFolder.h"

namespace tavrel::test {

class SharedLogCapture {
 public:
  SharedLogCapture() : previousLevel_(Zell::LogLevel()) {
    Zell::SetLogLevel(1);
    previousSink_ = Zell::SetLogSink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex_);
      text_ += line;
    });
  }
  ~SharedLogCapture() {
    Zell::SetLogSink(std::move(previousSink_));
    Zell::SetLogLevel(previousLevel_);
  }
  SharedLogCapture(const SharedLogCapture&) = delete;
  SharedLogCapture& operator=(const SharedLogCapture&) = delete;

  std::string Text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  bool Contains(const std::string& fragment) const { return Text().find(fragment) != std::string::npos; }

 private:
  int previousLevel_;
  Zell::LogSink previousSink_;
  mutable std::mutex mutex_;
  std::string text_;  // guarded by mutex_
};

class HandOverFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temporary_.Path().empty()); }

  // Runs `work` on its own thread while the loop serves the main thread, until `work` returns and
  // then until `until` holds (checked whenever the loop wakes), or a generous safety limit passes.
  // False when the limit was hit.
  bool RunWhileLooping(const std::function<void()>& work, const std::function<bool()>& until = {}) {
    QEventLoop loop;
    bool workDone = false;
    bool timedOut = false;
    auto check = [&] {
      if (workDone && (!until || until())) loop.quit();
    };
    QTimer poller;  // re-checks `until` for effects that arrive after the sender returned
    QObject::connect(&poller, &QTimer::timeout, &loop, check);
    poller.start(5);
    QTimer::singleShot(20000, &loop, [&] {
      timedOut = true;
      loop.quit();
    });
    std::thread thread([&] {
      work();
      QMetaObject::invokeMethod(&loop, [&] {
        workDone = true;
        check();
      });
    });
    loop.exec();
    thread.join();
    return !timedOut;
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_{argc_, argv_};
  tavrel::test::TemporaryFolder temporary_{"tavrel-handover"};  // mkdtemp: mode 0700
  std::filesystem::path folder_ = temporary_.Path();
};

}  // namespace tavrel::test
