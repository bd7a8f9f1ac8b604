#pragma once
// The player's ties to its document and its window (portable half): the observers of the document
// model and of the presentation, the coalesced refresh of the displays (the wash) with the reloads it
// asks for, and the keys and load callbacks of the window. A part of the player. UI thread only.

#include <cstdint>
#include <memory>

namespace Tavrel {
class KeyTracker;
}
class PlayerControllerXp;

class PlayerLifecycleXp {
 public:
  // Wash request bits: read-outs and scrubber, trim marks, audio reopen, display metrics, subtitles.
  static constexpr uint32_t kWashTime = 0x01;
  static constexpr uint32_t kWashTrimMarks = 0x02;
  static constexpr uint32_t kWashAudio = 0x08;
  static constexpr uint32_t kWashDisplayMetrics = 0x10;
  static constexpr uint32_t kWashSubtitles = 0x20;

  virtual ~PlayerLifecycleXp() = default;

  // ORs the bits in; the first request of a change batch queues one wash for the batch's end (a
  // request outside any batch washes at once).
  void RequestWash(uint32_t bits);
  // The refresh of the bits requested, once per batch; then no bit is left.
  void Wash();
  // The reloads of the audio path (kWashAudio) and of the subtitles (kWashSubtitles).
  void ApplyWashReloads(uint32_t bits);
  uint32_t WashRequestBits() const { return washBits_; }
  // Creates the key tracker on the window and has the application bind its keys.
  virtual void InstallKeyHandlers();
  // The window's first load sizes it to the video at scale 1; the load after the size centres it.
  virtual void AttachWindowCallbacks();
  std::shared_ptr<Tavrel::KeyTracker> KeyTracker() const { return keyTracker_; }

 protected:
  PlayerLifecycleXp() = default;
  // The observers of the document model and of the document's presentation.
  void AddDocumentObservers();

  std::shared_ptr<Tavrel::KeyTracker> keyTracker_;

 private:
  PlayerControllerXp& Player();
  const PlayerControllerXp& Player() const;

  uint32_t washBits_ = 0;
};
