#pragma once
// The player's audio output on PulseAudio: one playback stream on the server's default sink, filled
// by a playback thread from the player's pull callback, and the player's clock from the stream's
// playback time. Server events reach the UI thread through the application's main-thread
// dispatcher. Operations are for the UI thread; the pull and playback-ended callbacks run on the
// playback thread (the pull also on the UI thread while Start prefills the stream).

#include <memory>

#include "playback/audio/AudioPlaybackSessionXp.h"

namespace Tavrel {

class AudioPlaybackSession : public AudioPlaybackSessionXp, public std::enable_shared_from_this<AudioPlaybackSession> {
 public:
  AudioPlaybackSession();
  ~AudioPlaybackSession() override;

  // Connects to the server and takes its default sink (the device id) and that sink's format.
  bool Open() override;
  void Shutdown() override;
  bool Close() override;
  // True for 'ac-3' at 32, 44.1 or 48 kHz when the default sink takes IEC 61937 AC-3; the next
  // DeviceMixFormat then opens a pass-through stream with 'ac-3' output properties.
  bool IsPassThroughFormat(const CAudioProperties* properties) override;
  // Opens the stream: 32-bit float at the sink's rate and channels (the server converts), or the
  // pass-through stream; a 10 ms period doubled until it holds 1024 frames, four periods buffered.
  bool DeviceMixFormat() override;
  bool Configure(const CAudioProperties* source) override;
  void ResetPosition(int64_t position) override;
  bool SetMuted(bool muted) override;
  int64_t CurrentTime() override;
  int64_t PlaybackPosition() override;
  bool RegisterNotifications() override;
  bool Start() override;
  void StartPlaybackThread() override;
  void Stop() override;
  // The position (100 ns) from a fresh timing report of the server, without the clock's own carrying
  // on between reads: what the sink plays now, for measuring the clock against. -1 while the device
  // does not run or the server cannot tell. UI thread.
  int64_t ServerPosition();
  // A fresh timing report of the server: the position (100 ns) the sink played when the server made
  // it, somewhere between `sent` and `received` on CurrentTime's clock. The sink plays at most in
  // real time, so two reports bound what it played at any moment between them, however late the
  // answers came. False while the device does not run or the server cannot tell. UI thread.
  struct ServerReport {
    int64_t position = 0;
    int64_t sent = 0;
    int64_t received = 0;
  };
  bool ReportFromServer(ServerReport& report);
  // True once the source has handed its last sample and the server plays out what is queued.
  bool SourceRanDry() const;

 private:
  struct Pulse;

  bool InitializeDevice(const AudioMixFormat& format);
  void DisconnectStream();
  // One step of the playback thread: one source sample into the stream, or kept for later when the
  // stream has no room for it yet. False on a failure or when the source ran dry.
  bool FillBuffer(uint32_t* framesWritten);
  bool Prefill();
  // Once the source ran dry, from fresh timing data: 100 ns until the sink has played the last sample
  // written. While the server still holds some of it, the time of what it holds (the sink's share
  // follows); from the first report that it has handed everything to the sink, the sink's latency
  // from then on (`handedUntil`, 0 before, is when that ends). False when the stream cannot tell.
  bool TimeLeftToPlay(int64_t& left, int64_t& handedUntil);
  // The stream's playback time in microseconds; 0 when it cannot tell.
  uint64_t StreamTime();
  // The stream time the sink plays now, in microseconds, from the last timing report: the data the
  // server has handed to the sink, carried on since the report only while the stream plays and never
  // past the data written, less what the sink still holds. False without timing data. Needs the
  // loop lock.
  bool HeardStreamTime(uint64_t& time);
  // Playback thread: asks the server for fresh timing data, at most every 20 ms.
  void RequestTimingUpdate();
  // With the stream corked or not yet playing: the time of the data the server has taken, from fresh
  // timing data and without the estimate libpulse runs on between updates. Needs the loop lock.
  bool ExactStreamTime(uint64_t& time);
  void PlaybackThread();
  bool PackPassThrough(CAudioSample& sample, uint8_t* destination, size_t size);
  // From the server's thread: hands the event to the UI thread, where DispatchDeviceEvent runs it
  // while the session still exists.
  void PostDeviceEvent(int event, const std::string& id);

  std::unique_ptr<Pulse> pulse_;
};

}  // namespace Tavrel
