#pragma once
// What the export tests share: a transcoder and a movie writer that play the media layer's part and
// report from a thread of their own, a session made with them, a document whose indexing the test
// sets, a small export queue like the application controller's, and a wait on the Qt loop.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/controller/DAppController.h"
#include "core/object/DCreate.h"
#include "core/util/DDataController.h"
#include "document/document/IExportQueue.h"
#include "document/document/SDocument.h"
#include "document/export/IExportTranscoder.h"
#include "document/export/IExportWriter.h"
#include "document/export/SExportSession.h"
#include "media/base/MoxPtr.h"
#include "mox/writer/CAssetTranscoder.h"
#include "support/WaitUntil.h"

namespace tavrel::test {

class FakeTranscoder : public Tavrel::IExportTranscoder {
 public:
  using Status = Quillmarsh::Mox::Status;

  Status AddVideo(Quillmarsh::Mox::CAssetVideoReader*, Quillmarsh::Mox::CAssetVideoWriter*) override {
    ++videos;
    return Quillmarsh::Mox::kOK;
  }
  Status AddAudio(Quillmarsh::Mox::CAssetAudioReader*, Quillmarsh::Mox::CAssetAudioWriter*) override {
    ++audios;
    return Quillmarsh::Mox::kOK;
  }
  long long GetTimeScale() const override { return scale; }
  Status SetTimeScale(long long value) override {
    scale = value;
    return Quillmarsh::Mox::kOK;
  }
  Status AddSegment(int64_t start, int64_t duration) override {
    segments.emplace_back(start, duration);
    return Quillmarsh::Mox::kOK;
  }
  void SetProgressCallback(ProgressFn fn, void* context) override {
    callback = fn;
    callbackContext = context;
  }
  Status Begin() override {
    ++begins;
    if (beginResult == Quillmarsh::Mox::kOK) state = Quillmarsh::Mox::CAssetTranscoder::kRunning;
    return beginResult;
  }
  uint32_t GetState() const override { return state; }
  Status End() override {
    ++ends;
    state = Quillmarsh::Mox::CAssetTranscoder::kFailed;
    return endResult;
  }
  std::string GetFailureReason() const override { return failureReason; }

  // One report through the installed callback, made on a thread of its own as the library does.
  int Report(uint32_t reported, int64_t value) {
    if (reported == Quillmarsh::Mox::CAssetTranscoder::kDone || reported == Quillmarsh::Mox::CAssetTranscoder::kFailed)
      state = reported;
    int result = -1;
    auto fn = callback;
    void* context = callbackContext;
    std::thread([&] { result = fn ? fn(context, reported, value) : -1; }).join();
    return result;
  }

  long long scale = 0;
  std::vector<std::pair<int64_t, int64_t>> segments;
  ProgressFn callback = nullptr;
  void* callbackContext = nullptr;
  uint32_t state = Quillmarsh::Mox::CAssetTranscoder::kIdle;
  Status beginResult = Quillmarsh::Mox::kOK;
  Status endResult = Quillmarsh::Mox::kOK;
  std::string failureReason;
  int videos = 0, audios = 0, begins = 0, ends = 0;
};

class FakeWriter : public Tavrel::IExportWriter {
 public:
  using Status = Quillmarsh::Mox::Status;

  Quillmarsh::Mox::CContainerWriter* GetContainerWriter() const override {
    Quillmarsh::Mox::AddRef(container.get());
    return container.get();
  }
  Status AddVideoWriter(Quillmarsh::Mox::CAssetVideoWriter*) override { return Quillmarsh::Mox::kOK; }
  Status AddAudioWriter(Quillmarsh::Mox::CAssetAudioWriter*) override { return Quillmarsh::Mox::kOK; }
  Status Begin() override {
    ++begins;
    return beginResult;
  }
  Status End() override {
    ++ends;
    return endResult;
  }
  std::string GetFailureReason() const override { return failureReason; }

  MoxPtr<Quillmarsh::Mox::CContainerWriter> container = MoxPtr<Quillmarsh::Mox::CContainerWriter>::Create();
  Status beginResult = Quillmarsh::Mox::kOK;
  Status endResult = Quillmarsh::Mox::kOK;
  std::string failureReason;
  int begins = 0, ends = 0;
};

// A session over the fakes; without a writer it is one whose writer cannot be created.
class FakeSession : public SExportSession {
 public:
  std::shared_ptr<FakeTranscoder> transcoder = std::make_shared<FakeTranscoder>();
  std::shared_ptr<FakeWriter> writer = std::make_shared<FakeWriter>();

 protected:
  std::shared_ptr<Tavrel::IExportWriter> CreateWriter(const std::string&) override { return writer; }
  std::shared_ptr<Tavrel::IExportTranscoder> CreateTranscoder() override { return transcoder; }
};

// A document whose indexing the test sets, and which makes the sessions the test gives it.
class ExportDocument : public SDocument {
 public:
  bool IsIndexing() const override { return indexing; }
  double IndexingProgress() const override { return indexing ? progress : 1.0; }
  void UpdatePresentationDurations(bool) override { ++durationUpdates; }
  std::shared_ptr<SExportSession> CreateExportSession() override {
    return nextSession ? std::exchange(nextSession, nullptr) : SDocument::CreateExportSession();
  }

  bool indexing = false;
  double progress = 1.0;
  int durationUpdates = 0;
  std::shared_ptr<SExportSession> nextSession;
};

// The application controller's export queue in small: one export at a time, in queue order; the
// list is the application controller's "ExportSessions" while the queue lives.
class TestExportQueue : public Zell::DObject, public Tavrel::IExportQueue {
 public:
  void Init() override {
    Zell::DObject::Init();
    if (auto controller = Zell::DApp()->Controller()) controller->SetObjectForKeyPath("ExportSessions", sessions);
    Tavrel::IExportQueue::SetInstance(As<TestExportQueue>());
  }
  ~TestExportQueue() override {
    if (auto controller = Zell::DApp()->Controller())
      controller->SetObjectForKeyPath("ExportSessions", Zell::DCreate<Zell::DDataController>());
  }

  void QueueExportSession(std::shared_ptr<Zell::DObject> session) override {
    if (!session || session->AsInt32ForKeyPath("CurrentState") == 0) return;
    std::weak_ptr<TestExportQueue> weak = As<TestExportQueue>();
    session->AddObserver(Sharable(), "CurrentState", [weak] {
      if (auto queue = weak.lock()) queue->StartNext();
    });
    sessions->Add(session);
    session->SetStringForKeyPath("ExportProgressMessage", "Waiting...");
    StartNext();
  }
  void StartNext() {
    std::shared_ptr<SExportSession> next;
    for (const auto& object : sessions->arrangedObjects()) {
      auto session = Zell::DCast<SExportSession>(object);
      if (!session || session->currentState() == SExportSession::ExportState::Ended) continue;
      if (session->IsActive()) return;
      if (!next) next = session;
    }
    if (next) next->Start();
  }

  std::shared_ptr<Zell::DDataController> sessions = Zell::DCreate<Zell::DDataController>();
};

}  // namespace tavrel::test
