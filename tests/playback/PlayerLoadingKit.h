#pragma once
// What the loading and audio-path tests run against: a document model with the keys the player
// reads, a player that records its alerts and can be handed a video reader or a session maker, a
// presentation over a generated fixture, and waits that run the Qt loop with a time-out.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlayerTestKit.h"
#include "core/object/DCreate.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/values/DSize.h"
#include "media/MediaFixtures.h"
#include "media/presentation/SPresentation.h"
#include "media/tracks/MoxSubtitleTrack.h"
#include "support/WaitUntil.h"

namespace tavrel::test {

// The keys of a document's model that loading and the audio path read.
class TestDocumentModel : public Zell::DObject {
 public:
  Zell::DPropertyT<double> volume{this, "Volume", 1.0};
  Zell::DPropertyT<bool> mute{this, "Mute"};
  Zell::DPropertyT<int> closedCaptionChannel{this, "ClosedCaptionChannel", -1};
  Zell::DPropertyT<Zell::DSize> displaySize{this, "DisplaySize"};
  Zell::DPropertyObjectT<MoxSubtitleTrack> showSubtitleTrack{this, "ShowSubtitleTrack"};
};

struct Alert {
  std::string kind;  // "error", "warning" or "message"
  std::string message;
  std::string informative;
};

class LoadingPlayer : public TestPlayer {
 public:
  std::vector<Alert> alerts;
  std::function<MoxPtr<Quillmarsh::Mox::CAssetVideoReader>()> videoReaderMaker;
  std::function<std::shared_ptr<Tavrel::AudioPlaybackSessionXp>()> sessionMaker;
  bool frontmost = true;
  // The thread count of every video reader the player asked for, and with keepReader the last
  // reader made (kept beyond the player's own use of it).
  std::vector<int32_t> readerThreads;
  bool keepReader = false;
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> madeReader;

  bool HasAlert(const std::string& message) const {
    for (const Alert& a : alerts)
      if (a.message == message) return true;
    return false;
  }

 protected:
  void ShowErrorAlert(const std::string& message, const std::string& informative) override {
    alerts.push_back({"error", message, informative});
  }
  void ShowWarningAlert(const std::string& message, const std::string& informative) override {
    alerts.push_back({"warning", message, informative});
  }
  void ShowErrorMessage(const std::string& message) override { alerts.push_back({"message", message, ""}); }
  MoxPtr<Quillmarsh::Mox::CAssetVideoReader> CreateDecompressedVideoReader(int32_t threads) override {
    readerThreads.push_back(threads);
    auto reader = videoReaderMaker ? videoReaderMaker() : PlayerControllerXp::CreateDecompressedVideoReader(threads);
    if (keepReader) madeReader = reader;
    return reader;
  }
  std::shared_ptr<Tavrel::AudioPlaybackSessionXp> NewAudioSession() override {
    return sessionMaker ? sessionMaker() : PlayerControllerXp::NewAudioSession();
  }
  // Subtitle converters draw into memory here: no device is needed.
  bool CreateGraphicsContext(Quillmarsh::Mox::CGraphicsContext*& out) override {
    out = nullptr;
    return true;
  }
  bool IsFrontmostDocument() const override { return frontmost; }
};

// A presentation over a fixture with the file's own audio tracks.
struct ShownFile {
  LoadedAsset loaded;
  std::shared_ptr<SPresentation> presentation = Zell::DCreate<SPresentation>();

  explicit ShownFile(const std::string& fixture) : loaded(LoadFixture(fixture)) {
    presentation->asset = loaded.asset;
    presentation->SecondaryAudioChanged({}, false);
  }
  bool Opened() const { return bool(loaded.reader); }
  // Keeps only the tracks at these positions.
  void KeepTracks(const std::vector<size_t>& keep) {
    std::vector<std::shared_ptr<MoxAudioTrack>> tracks;
    for (size_t i : keep) tracks.push_back(presentation->audioTracks()[i]);
    presentation->audioTracks = tracks;
  }
};

// A player with a model, a video view and a recording surface, for one presentation.
struct LoadingRig {
  std::shared_ptr<LoadingPlayer> player = Zell::DCreate<LoadingPlayer>();
  std::shared_ptr<TestDocumentModel> model = Zell::DCreate<TestDocumentModel>();
  std::shared_ptr<Zell::DObject> document = Zell::DCreate<Zell::DObject>();
  std::shared_ptr<RecordingSurface> surface = Zell::DCreate<RecordingSurface>();

  LoadingRig() {
    player->SetDocument(document, model);
    player->SetViews(Zell::DCreate<Zell::DObject>(), nullptr);
    player->SetVideoSurface(surface);
  }
  ~LoadingRig() { player->Stop(PlayerControllerXp::kStopClosed, Tavrel::PlayState::Paused); }
  void Load(const std::shared_ptr<SPresentation>& presentation) {
    player->SetPresentation(presentation, 0);
    player->LoadMedia();
  }
  // Plays the loaded presentation: its position passes half a second on the clock and frames are
  // drawn, with a failure otherwise.
  void ExpectThePicturesPlayOnTheClock(const std::shared_ptr<SPresentation>& presentation) {
    player->TransportModel()->durationTicks = presentation->durationTicks();
    player->Run(1.0);
    ASSERT_EQ(player->CurrentPlayState(), Tavrel::PlayState::Playing);
    ASSERT_TRUE(WaitUntil([&] {
      if (player->tracker->tracking) player->tracker->InvokeCallbacks();
      return player->TransportModel()->positionTicks() >= 5'000'000;
    })) << "the pictures did not move on with the clock";
    EXPECT_GT(surface->drawn.size(), 1u);
  }
};

// Records what the player sets on it.
class RecordingConverter : public MoxSubtitleConverter {
 public:
  Quillmarsh::Mox::Status SetGraphicsContext(Quillmarsh::Mox::CGraphicsContext*) override {
    return Quillmarsh::Mox::kOK;
  }
  Quillmarsh::Mox::Status SetProperty(const char* key, size_t n, const void* bytes) override {
    std::vector<uint8_t> value(n);
    std::memcpy(value.data(), bytes, n);
    (*properties)[key] = value;
    return Quillmarsh::Mox::kOK;
  }
  Quillmarsh::Mox::Status Begin() override {
    ++*begun;
    return Quillmarsh::Mox::kOK;
  }
  Quillmarsh::Mox::Status End() override { return Quillmarsh::Mox::kOK; }
  long long GetTimeScale() const override { return 1000; }
  Quillmarsh::Mox::Status SeekToTime(int64_t) override { return Quillmarsh::Mox::kOK; }
  Quillmarsh::Mox::Status ReadSample(Quillmarsh::Mox::CMediaSample*&) override { return Quillmarsh::Mox::kEndOfData; }
  Quillmarsh::Mox::Status Render(Quillmarsh::Mox::CSubtitleGraphicsDataReference*,
                                 Quillmarsh::Mox::CMediaSampleDataReference*&) override {
    return Quillmarsh::Mox::kOK;
  }

  std::shared_ptr<std::map<std::string, std::vector<uint8_t>>> properties;
  std::shared_ptr<int> begun;
};

// A subtitle track whose converters record into it.
class RecordingSubtitleTrack : public MoxSubtitleTrack {
 public:
  MoxSubtitleConverter* CreateConverter() override {
    auto* converter = new RecordingConverter();
    converter->properties = properties;
    converter->begun = begun;
    return converter;
  }
  std::shared_ptr<std::map<std::string, std::vector<uint8_t>>> properties =
      std::make_shared<std::map<std::string, std::vector<uint8_t>>>();
  std::shared_ptr<int> begun = std::make_shared<int>(0);

  int32_t Int(const char* key) const {
    int32_t value = -1;
    auto it = properties->find(key);
    if (it != properties->end() && it->second.size() == 4) std::memcpy(&value, it->second.data(), 4);
    return value;
  }
};

}  // namespace tavrel::test
