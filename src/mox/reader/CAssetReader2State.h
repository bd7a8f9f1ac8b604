#pragma once
// Internal to the media layer, not part of its interface.
// What the asset reader holds behind its interface: the tracks its index is filled for, the packets
// the open reads first, the progress function and the indexing thread. The open fills it
// (CAssetReader2Open.cpp); the index is filled on the indexing thread (CAssetReader2Index.cpp).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "mox/internal/SafeInput.h"
#include "mox/reader/CAssetReader2.h"
#include "mox/reader/MediaIndex.h"

namespace Quillmarsh::Mox {

namespace Av {
class AudioLayoutProbe;
}

// One media of the file and how its packet times map into the track's time scale.
struct Track {
  uint32_t kind = 0;
  int streamIndex = -1;
  AVRational timeBase{0, 1};  // the stream's
  int64_t start = 0;          // the stream's start time (track time 0), in its time base
  long long scale = 0;        // the track's units per second
  int64_t frameDuration = 0;  // video: the duration of a packet that carries none
  int64_t declaredEnd = -1;   // video in MP4/QuickTime: the media header's length, in track units
  // Video in MP4/QuickTime: the decoding time of the stream's last sample and the duration its sample
  // table gives it (0: none), in the stream's time base.
  int64_t lastDts = AV_NOPTS_VALUE;
  int64_t lastDuration = 0;
  // Sound: the samples its decoder drops from the first packet, as the packet says (an edit list that
  // starts inside it), when the open read it.
  int64_t leadingSkip = 0;
  std::shared_ptr<MediaIndex> index;
};

// What the index keeps of a packet (read at the open, before the tracks' timing is known).
struct PacketInfo {
  int stream = -1;
  int64_t pts = AV_NOPTS_VALUE, dts = AV_NOPTS_VALUE, duration = 0, position = -1;
  int size = 0;
  int flags = 0;
  int64_t skip = 0;  // sound: samples the decoder drops from its start
};

// The first packets of the file, until every video stream has given the packets its timing is taken
// from (or the end, or the stop). They are kept for the index, which starts with them.
struct FirstPackets {
  std::vector<PacketInfo> packets;
  bool ended = false;  // nothing more to read: the end, an error or the stop
};

// Also feeds the sound streams the probe waits for; where the packets are walked without their data
// (a complete header index), their bytes are read from the file at path.
FirstPackets ReadFirstPackets(AVFormatContext* ctx, const std::vector<int>& video, const std::atomic<bool>& stop,
                              Av::AudioLayoutProbe& layouts, const char* dataSkippedPath);

// A stream timestamp as track time: units of the track's scale from the stream's start (the time of
// its first presented sample, as decoded frames count it).
int64_t ToTrackUnits(const Track& t, int64_t ts);
int64_t ToTrackDuration(const Track& t, int64_t d);

struct CAssetReader2::State {
  mutable std::mutex mutex;
  bool opened = false;                               // guarded by mutex
  RObject<CString> path;                             // guarded by mutex
  RObject<CContainerReader> container;               // guarded by mutex
  std::vector<RObject<CVideoIndexer>> video;         // guarded by mutex
  std::vector<RObject<CAudioIndexer>> audio;         // guarded by mutex
  std::vector<RObject<CSubtitleIndexer>> subtitles;  // guarded by mutex
  std::vector<Track> tracks;                         // set by Open before the indexing thread starts
  double estimatedDuration = 0;                      // guarded by mutex
  int64_t bitRate = 0;                               // guarded by mutex

  // Progress: the registration and each call hold progressMutex, so removal is final. Recursive, so
  // that a progress function may remove itself or drop the last reference to the reader.
  std::recursive_mutex progressMutex;
  ProgressFunction progress = nullptr;  // guarded by progressMutex
  void* progressContext = nullptr;      // guarded by progressMutex

  std::atomic<bool> stop{false};
  mutable std::mutex finishMutex;
  std::condition_variable finishCondition;
  bool finished = false;  // guarded by finishMutex
  std::thread thread;
  Av::SafeInput input;  // owned by the indexing thread once it runs
  FirstPackets first;   // read by Open, indexed first by the indexing thread

  void Report(double fraction, int32_t state) {
    std::lock_guard lock(progressMutex);
    if (progress) progress(fraction, state, progressContext);
  }
  bool IsFinished() const {
    std::lock_guard lock(finishMutex);
    return finished;
  }
  // 'done' is delivered in the same critical section that makes the end visible, so a function is told
  // exactly once: here when it was registered before, by SetProgressFunction when after.
  void Finish() {
    for (Track& t : tracks) {
      // A last sample the sample table gives no duration (a still of a phone's motion photo) is given a
      // typical frame's by FFmpeg: the track still ends where its media header ends it.
      if (t.declaredEnd >= 0) t.index->EndLastEntryBy(t.declaredEnd);
      t.index->Finish();
    }
    {
      std::lock_guard progressLock(progressMutex);
      {
        std::lock_guard lock(finishMutex);
        finished = true;
      }
      if (progress) progress(1.0, kProgressDone, progressContext);
    }
    finishCondition.notify_all();
  }

  void IndexPackets();
  static void AppendPacket(const Track& t, const PacketInfo& packet);
  void RunIndexer() {
    IndexPackets();
    input.format.reset();
    input.file.reset();
    Finish();
  }
};

}  // namespace Quillmarsh::Mox
