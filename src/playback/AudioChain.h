#pragma once
// The player's audio path: the output session, the reader and its optional down-mixer, the pull that
// feeds the session, the meters fed from it, and whether the sound of this run has ended.
//
// Threads. The pull (Pull and the meter feed inside it) runs on the session's playback thread, and
// once on the UI thread while the session prefills; everything else is for the UI thread.
// The following fields are protected by mutex_: reader_, mixer_, pullPosition_. The UI thread is
// their only writer, so it reads reader_ without the lock (HasReader, Length); the pull never does.
// levels_ is protected by meterMutex_. Lock order: mutex_, then meterMutex_ (the pull feeds the
// meters inside mutex_); nothing takes them the other way round. metering_ is atomic and may be read
// on any thread. session_, timeScale_, length_, ended_ and onClock_ belong to the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/base/MoxPtr.h"
#include "mox/audio/CAssetAudioComposition.h"
#include "mox/audio/CAssetAudioMixer.h"
#include "mox/reader/CAssetAudioReader.h"
#include "mox/time/CTimeScale.h"
#include "playback/audio/AudioPlaybackSessionXp.h"

namespace Tavrel {

class AudioChain {
 public:
  static constexpr double kMeterFloor = -72.0;  // dB: silence, or no level yet

  // No sound is rendered: no session, a muted one, one without a device, or a speed other than 1.
  static bool IsSilent(const AudioPlaybackSessionXp* session, double speed) {
    return !session || session->Muted() || !session->HasDevice() || speed != 1.0;
  }

  // --- The session (UI thread) ---
  void SetSession(std::shared_ptr<AudioPlaybackSessionXp> session) { session_ = std::move(session); }
  const std::shared_ptr<AudioPlaybackSessionXp>& Session() const { return session_; }
  // The session's clock in ticks; 0 without a session.
  int64_t ClockTicks() const { return session_ ? session_->CurrentPosition() : 0; }

  // --- The reader and the mixer (UI thread) ---
  // Hands in a reader that plays in `timeScale` frames a second; the mixer is kept.
  void SetReader(MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader, long long timeScale);
  // Hands in a begun reader and its mixer (empty: the reader plays as it is).
  void Commit(MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader, MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> mixer,
              long long timeScale);
  // Ends and drops the reader and the mixer.
  void Close();
  bool HasReader() const { return bool(reader_); }
  // The reader's end in its own time scale, and that in ticks; 0 without a reader.
  int64_t Length() const { return length_; }
  int64_t LengthTicks() const { return timeScale_.ToTicks(length_); }
  int64_t IndexedSampleCount();
  // Locked copies, for any thread.
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> Reader();
  MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> Mixer();
  MoxPtr<Quillmarsh::Mox::CAssetAudioComposition> Composition();

  // --- A run (UI thread, the session stopped) ---
  // Decides whether this run renders sound at `speed`: when it does not, the sound has ended already
  // and the reader only runs the clock; when it does and `reposition`, seeks the reader to
  // `startTicks`. The session's own position is the caller's.
  void PrepareRun(int64_t startTicks, double speed, bool reposition);
  bool Ended() const { return ended_; }
  void SetEnded(bool ended) { ended_ = ended; }
  // A reader that does not render at this run's speed or mute: its end is the clock's.
  bool OnClock() const { return onClock_; }

  // --- The pull (the session's playback thread) ---
  // The next sample for the session, mixed when there is a mixer: true with a sample; true without
  // one at the end of the sound (or past the frames indexed so far); false on a failure or without a
  // reader. Feeds the meters while metering.
  bool Pull(Quillmarsh::Mox::CAudioSample*& out);
  // Source frames handed out since the last seek.
  int64_t PullPosition();

  // --- Meters (UI thread) ---
  // One floor level per channel of the reader (none without one).
  void ResetMeterLevels();
  // Turning metering off drops the levels to the floor.
  bool SetMetering(bool on);
  bool IsMetering() const { return metering_.load(); }
  // Appends one level per channel of the reader; false without a reader.
  bool GetMeterLevels(std::vector<double>& out);

 private:
  void FeedMeters(Quillmarsh::Mox::CAudioSample* sample);

  std::shared_ptr<AudioPlaybackSessionXp> session_;
  std::mutex mutex_;
  MoxPtr<Quillmarsh::Mox::CAssetAudioReader> reader_;  // guarded by mutex_ (written only by the UI thread)
  MoxPtr<Quillmarsh::Mox::CAssetAudioMixer> mixer_;    // guarded by mutex_
  int64_t pullPosition_ = 0;                           // guarded by mutex_; source frames
  Quillmarsh::Mox::CTimeScale timeScale_;
  int64_t length_ = 0;
  bool ended_ = false;
  bool onClock_ = false;
  std::atomic<bool> metering_{false};
  // Taken inside mutex_ by the pull; never the other way round.
  std::mutex meterMutex_;
  std::vector<double> levels_;  // guarded by meterMutex_
};

}  // namespace Tavrel
