#include "playback/audio/PulseServer.h"

#include "playback/audio/AudioThreadPriority.h"

namespace Tavrel {
namespace {

bool IsGone(pa_context_state_t state) { return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED; }

void SignalContext(pa_context*, int, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

struct ServerNameQuery {
  pa_threaded_mainloop* loop;
  std::string name;
  bool answered = false;
};

void AnswerServerName(pa_context*, const pa_server_info* info, void* userdata) {
  auto* query = static_cast<ServerNameQuery*>(userdata);
  if (info != nullptr && info->default_sink_name != nullptr) {
    query->name = info->default_sink_name;
    query->answered = true;
  }
  pa_threaded_mainloop_signal(query->loop, 0);
}

struct SinkQuery {
  pa_threaded_mainloop* loop;
  PulseServer::SinkInfo* info;
  bool found = false;
};

}  // namespace

PulseServer::~PulseServer() { Disconnect(); }

bool PulseServer::Connect() {
  bool started = false;
  if (loop_ == nullptr) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return false;
    pa_threaded_mainloop_set_name(loop_, "tavrel-pulse");
    if (pa_threaded_mainloop_start(loop_) < 0) {
      pa_threaded_mainloop_free(loop_);
      loop_ = nullptr;
      return false;
    }
    started = true;
  }
  ScopedLock lock(*this);
  // The loop thread carries the stream's data and its requests for more. The request is queued under
  // the loop's lock: the running loop may otherwise take and free it while it is being queued.
  if (started)
    pa_threaded_mainloop_once_unlocked(
        loop_, [](pa_threaded_mainloop*, void*) { RaiseThreadToAudioPriority(); }, nullptr);
  if (context_ != nullptr && IsGone(pa_context_get_state(context_))) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (context_ == nullptr) {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tavrel");
    if (context_ == nullptr) return false;
    pa_context_set_state_callback(context_, OnContextState, loop_);
    pa_context_set_subscribe_callback(context_, OnContextEvent, this);
    // A missing server is a failure to report, not one to start behind the user's back.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    bool wasSubscribed = subscribed_;
    subscribed_ = false;
    while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
      if (IsGone(pa_context_get_state(context_))) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    if (wasSubscribed) SubscribeLocked();
  }
  return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void PulseServer::Disconnect() {
  if (loop_ == nullptr) return;
  // Stopping needs the lock released; nothing runs on the loop thread afterwards.
  pa_threaded_mainloop_stop(loop_);
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
  subscribed_ = false;
  defaultSinkHandler_ = nullptr;
  sinkHandler_ = nullptr;
}

bool PulseServer::DefaultSinkName(std::string& name) {
  if (loop_ == nullptr) return false;
  ScopedLock lock(*this);
  if (context_ == nullptr) return false;
  ServerNameQuery query{loop_, {}, false};
  if (!Wait(pa_context_get_server_info(context_, AnswerServerName, &query)) || !query.answered) return false;
  name = query.name;
  return true;
}

bool PulseServer::QuerySink(const std::string& name, SinkInfo& info) {
  if (loop_ == nullptr) return false;
  ScopedLock lock(*this);
  if (context_ == nullptr) return false;
  SinkQuery query{loop_, &info, false};
  // Called once per matching sink, then once more with eol set.
  auto answer = [](pa_context*, const pa_sink_info* sink, int eol, void* userdata) {
    auto* query = static_cast<SinkQuery*>(userdata);
    if (eol == 0 && sink != nullptr) {
      query->info->name = sink->name != nullptr ? sink->name : "";
      query->info->samples = sink->sample_spec;
      query->info->map = sink->channel_map;
      query->info->listsAc3 = false;
      for (uint8_t i = 0; i < sink->n_formats; ++i)
        if (sink->formats[i] != nullptr && sink->formats[i]->encoding == PA_ENCODING_AC3_IEC61937)
          query->info->listsAc3 = true;
      query->found = true;
    }
    pa_threaded_mainloop_signal(query->loop, 0);
  };
  return Wait(pa_context_get_sink_info_by_name(context_, name.c_str(), answer, &query)) && query.found;
}

bool PulseServer::Subscribe(DefaultSinkHandler defaultSink, SinkHandler sink) {
  if (loop_ == nullptr) return false;
  ScopedLock lock(*this);
  defaultSinkHandler_ = std::move(defaultSink);
  sinkHandler_ = std::move(sink);
  return SubscribeLocked();
}

bool PulseServer::SubscribeLocked() {
  if (context_ == nullptr) return false;
  // The default sink as it is now, so that only a change is reported.
  ServerNameQuery query{loop_, {}, false};
  if (!Wait(pa_context_get_server_info(context_, AnswerServerName, &query))) return false;
  defaultSink_ = query.name;
  const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
  subscribed_ = Wait(pa_context_subscribe(context_, mask, SignalContext, loop_));
  return subscribed_;
}

bool PulseServer::Wait(pa_operation* operation) {
  if (operation == nullptr) return false;
  // Also an operation cancelled with its stream, which runs no success callback, ends the wait.
  pa_operation_set_state_callback(
      operation,
      [](pa_operation*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
      loop_);
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_set_state_callback(operation, nullptr, nullptr);
  pa_operation_unref(operation);
  return done;
}

void PulseServer::SignalStream(pa_stream*, int, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void PulseServer::OnContextState(pa_context*, void* userdata) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void PulseServer::OnContextEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index,
                                 void* userdata) {
  auto* self = static_cast<PulseServer*>(userdata);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER && kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
    // The new default comes with the server's description; the answer arrives on this thread.
    if (pa_operation* operation = pa_context_get_server_info(context, OnServerEvent, self))
      pa_operation_unref(operation);
  } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_CHANGE) {
    if (self->sinkHandler_) self->sinkHandler_(kind == PA_SUBSCRIPTION_EVENT_NEW, index);
  }
}

void PulseServer::OnServerEvent(pa_context*, const pa_server_info* info, void* userdata) {
  auto* self = static_cast<PulseServer*>(userdata);
  if (info == nullptr || info->default_sink_name == nullptr) return;
  const std::string name = info->default_sink_name;
  if (name == self->defaultSink_) return;
  self->defaultSink_ = name;
  if (self->defaultSinkHandler_) self->defaultSinkHandler_(name);
}

}  // namespace Tavrel
