#include "app/application/DMainThreadDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <atomic>
#include <exception>
#include <mutex>

#include "core/util/Log.h"

namespace Zell {
namespace {

// One posted function; it owns its copy, so an event that never runs frees it when Qt drops it.
class DInvocationEvent : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
  }
  explicit DInvocationEvent(std::function<void()> function) : QEvent(EventType()), function_(std::move(function)) {}

  // Runs the function once and frees it.
  void Invoke() {
    std::function<void()> function = std::move(function_);
    function_ = nullptr;
    if (function) function();
  }

 private:
  std::function<void()> function_;
};

}  // namespace

struct DMainThreadDispatcher::State {
  std::atomic<bool> closed{false};
  std::mutex mutex;
  QObject* receiver = nullptr;  // guarded by mutex; lives on the UI thread
};

namespace {

class DInvocationReceiver : public QObject {
 public:
  DInvocationReceiver(std::atomic<bool>& closed, std::mutex& mutex) : closed_(closed), mutex_(mutex) {}

  bool event(QEvent* event) override {
    // Qt hands a posted event over under a lock of its own, which the thread sanitizer cannot see.
    // The poster made and posted the event holding the dispatcher's lock: taking that lock here
    // orders the poster's writes before these reads.
    { std::lock_guard lock(mutex_); }
    if (event->type() != DInvocationEvent::EventType()) return QObject::event(event);
    if (closed_.load()) return true;  // the loop has ended: the function is dropped with the event
    // An exception must not cross the Qt event loop.
    try {
      static_cast<DInvocationEvent*>(event)->Invoke();
    } catch (const std::exception& error) {
      Log("posted function failed: %s", error.what());
    } catch (...) {
      Log("posted function failed");
    }
    return true;
  }

 private:
  std::atomic<bool>& closed_;
  std::mutex& mutex_;
};

}  // namespace

DMainThreadDispatcher::DMainThreadDispatcher() : state_(std::make_shared<State>()) {
  state_->receiver = new DInvocationReceiver(state_->closed, state_->mutex);
}

DMainThreadDispatcher::~DMainThreadDispatcher() {
  Close();
  QObject* receiver = nullptr;
  {
    std::lock_guard lock(state_->mutex);
    receiver = state_->receiver;
    state_->receiver = nullptr;
  }
  delete receiver;  // Qt discards the events still posted to it, which frees their functions
}

void DMainThreadDispatcher::Post(std::function<void()> function, bool urgent) {
  if (!function || state_->closed.load()) return;
  std::lock_guard lock(state_->mutex);
  if (state_->receiver == nullptr || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::postEvent(state_->receiver, new DInvocationEvent(std::move(function)),
                              urgent ? Qt::HighEventPriority : Qt::NormalEventPriority);
}

void DMainThreadDispatcher::Close() {
  if (state_->closed.exchange(true)) return;
  std::lock_guard lock(state_->mutex);
  if (state_->receiver != nullptr && QCoreApplication::instance() != nullptr)
    QCoreApplication::removePostedEvents(state_->receiver, DInvocationEvent::EventType());
}

bool DMainThreadDispatcher::IsClosed() const { return state_->closed.load(); }

}  // namespace Zell
