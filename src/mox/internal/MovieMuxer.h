// Internal to the media layer, not part of its interface.
// The QuickTime file an asset writer produces: one muxer, streams in the order the track writers were
// added, written to a temporary name beside the destination and renamed only when the movie is
// complete, so that a cancelled or failed export never leaves a file under the destination name (an
// empty placeholder the caller made there goes too; any other file there is left alone).
// Thread-safe (the transcoder's thread writes, the UI thread ends).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/util/DTemporaryFile.h"
#include "mox/base/RObject.h"
#include "mox/base/Rectangle32.h"
#include "mox/internal/AvHandles.h"
#include "mox/writer/CContainerWriter.h"

namespace Quillmarsh::Mox::Av {

class MovieMuxer {
 public:
  ~MovieMuxer();
  // kOK when a movie takes a stream of these parameters as they are (the muxer is set up with it and
  // nothing is written); kErrUnsupported when it refuses it (VP9, Opus, a codec QuickTime has no code
  // for).
  static Status CheckStream(const AVCodecParameters* par, AVRational timeBase, AVRational frameRate);
  Status Create(const char* path);
  const std::string& Path() const { return path_; }
  CContainerWriter* Container() const { return container_.get(); }

  // A stream slot per track writer, in call order.
  int AddSlot(bool video);
  // The stream's codec and time base, from an encoder or a pass-through source. The language (three
  // letters) goes into the track's media header whatever FFmpeg makes of it.
  Status Configure(int slot, const AVCodecParameters* par, AVRational timeBase, AVRational frameRate,
                   const char* language);
  // Written by the post-pass at Finish, which FFmpeg's muxer cannot express: a video slot's clean
  // aperture (unless the container's clean-aperture mode is 0) and an audio slot's channel labels.
  void SetCleanAperture(int slot, Rectangle32 insets);
  // The display matrix of a video slot's track (QuickTime's order, as CVideoProperties has it).
  Status SetDisplayMatrix(int slot, const int32_t matrix[9]);
  void SetChannelLabels(int slot, std::vector<int32_t> labels);
  // The track shows only this long (in the slot's time base) from its start, though it holds samples
  // beyond, which earlier pictures refer to.
  void SetShownDuration(int slot, int64_t duration);
  // Writes the header once every slot is configured; the file is opened here.
  Status WriteHeader();
  // Packet times in the slot's configured time base.
  Status Write(int slot, AVPacket* packet);
  // The transcoder's verdict: completed (trailer and rename at Finish) or abandoned.
  void MarkComplete() {
    std::lock_guard<std::mutex> l(mutex_);
    complete_ = true;
  }
  void MarkAbandoned(bool cancelled) {
    std::lock_guard<std::mutex> l(mutex_);
    abandoned_ = true;
    cancelled_ = cancelled;
  }
  // kOK with the movie at its path; kOK for a cancelled movie (nothing left behind); a failure otherwise.
  Status Finish();
  // The system's or FFmpeg's reason for the first call of the muxer that failed; "" while none has.
  std::string FailureReason() {
    std::lock_guard<std::mutex> l(mutex_);
    return failure_;
  }

 private:
  struct Slot {
    AVStream* stream = nullptr;
    AVRational timeBase{1, 1};
    bool video = false;
    bool configured = false;
    Rectangle32 aperture;
    std::vector<int32_t> labels;
    int64_t shown = 0;     // 0: as long as its samples
    std::string language;  // ISO 639-2/T; empty: none given
  };
  // The stream as Configure and CheckStream set it up: false when the parameters could not be copied.
  static bool SetUpStream(AVStream* stream, const AVOutputFormat* format, const AVCodecParameters* par,
                          AVRational timeBase, AVRational frameRate);
  std::function<Status()> PostPass();
  // Logs the failed call with its reason and keeps the first reason; the error's status, or the
  // fallback where the error has no status of its own. mutex_ held.
  Status Failed(const std::string& operation, int averror, Status fallback);
  std::mutex mutex_;
  std::string path_, temp_;
  std::unique_ptr<Zell::DTemporaryFile> temporary_;  // from WriteHeader until Finish
  OutputContextPtr oc_;                              // guarded by mutex_
  std::vector<Slot> slots_;                          // guarded by mutex_
  RObject<CContainerWriter> container_;
  std::string failure_;  // guarded by mutex_
  bool opened_ = false, headerWritten_ = false, complete_ = false, abandoned_ = false, cancelled_ = false,
       finished_ = false;  // guarded by mutex_
  // Nothing (or an empty file) was at the destination when the movie was created: an empty file found
  // there when no movie replaces it is the caller's placeholder, and goes.
  bool placeholderAllowed_ = false;
};

}  // namespace Quillmarsh::Mox::Av
