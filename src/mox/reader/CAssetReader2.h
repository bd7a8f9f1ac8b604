#pragma once
// Reader of one media file: opens it (local files only), describes its container and tracks at once
// from the header, and indexes every packet on a thread of its own, reporting progress. The media of
// each kind are numbered from 0 in stream order (attached pictures and data tracks are left out, and at
// most 64 of each kind are taken). Every method is internally locked; any thread may call it.

#include <cstdint>
#include <memory>

#include "mox/base/CString.h"
#include "mox/props/CAudioProperties.h"
#include "mox/reader/CAudioIndexer.h"
#include "mox/reader/CContainerReader.h"
#include "mox/reader/CSubtitleIndexer.h"
#include "mox/reader/CVideoIndexer.h"

namespace Quillmarsh::Mox {

class CAssetVideoDecompressor;
class CAssetAudioDecompressor;
class CAssetVideoIndexer;
class CAssetAudioIndexer;
class CAssetSubtitleConverter;

class CAssetReader2 : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("asr2");
  // Progress states: intermediate reports, then 'done' exactly once.
  static constexpr int32_t kProgressRunning = static_cast<int32_t>(FourCC("prog"));
  static constexpr int32_t kProgressDone = static_cast<int32_t>(FourCC("done"));
  // Media kinds for GetStreamIndex.
  static constexpr uint32_t kVideo = FourCC("vide"), kAudio = FourCC("soun"), kSubtitle = FourCC("sbtl");

  using ProgressFunction = void (*)(double progress, int32_t state, void* context);

  CAssetReader2() noexcept;
  // A reader that has opened path (+1), or null when the file cannot be read.
  static CAssetReader2* Create(CString* path) noexcept;

  // kOK, or a failure status: the file cannot be read. A reader opens one file once.
  Status Open(CString* path) noexcept;

  CString* GetPath() const noexcept;
  CContainerReader* GetContainerReader() const noexcept;
  // Seconds, available at once (before indexing ends).
  double GetEstimatedMaxDuration() const noexcept;
  // The whole file's bits per second (FFmpeg's figure for the file, else its size over its estimated
  // duration), available at once; 0 when unknown.
  int64_t GetBitRate() const noexcept;

  long GetVideoMediaCount() const noexcept;
  long GetAudioMediaCount() const noexcept;
  long GetSubtitleMediaCount() const noexcept;
  // The indexer of a media (+1), or null when there is no such media (not an error).
  CVideoIndexer* GetVideoIndexer(long media) const noexcept;
  CAudioIndexer* GetAudioIndexer(long media) const noexcept;
  CSubtitleIndexer* GetSubtitleIndexer(long media) const noexcept;

  bool GetIndexerFinished() const noexcept;
  // Called on the indexing thread with progress 0..1; 'done' once at the end (at once, from this call,
  // when indexing had already finished). Null removes it; removal is final: no call starts after this
  // returns. The function must not call back into this reader's SetProgressFunction.
  void SetProgressFunction(ProgressFunction function, void* context) noexcept;
  // True while a progress function is installed (owners that share a reader decide on removal by it).
  bool HasProgressFunction() const noexcept;
  // Blocks until indexing has finished (timeout in milliseconds, negative = none); kErrTimedOut.
  Status WaitForIndexer(int64_t timeoutMs) const noexcept;

  // The file's stream number of a media, or -1: for readers that open the same file again.
  int32_t GetStreamIndex(uint32_t kind, long media) const noexcept;

  // A new, independent decoded reader of a media on every call (+1), or null; any thread. Its decoder
  // runs on at most `threads` threads (0: the decoder's default count), chosen here because changing
  // it later starts the decoder again.
  CAssetVideoDecompressor* CreateDecompressedVideoReader(long media, int32_t threads = 0) const noexcept;
  // Decoded audio in a PCM code at a rate (0 keeps the track's), with the track's channels and labels.
  CAssetAudioDecompressor* CreateDecompressedAudioReader(long media, uint32_t format,
                                                         int32_t sampleRate) const noexcept;
  // A new compressed (pass-through) reader of a media on every call (+1), or null; any thread.
  CAssetVideoIndexer* CreateCompressedVideoReader(long media) const noexcept;
  CAssetAudioIndexer* CreateCompressedAudioReader(long media) const noexcept;
  // A new converter of a subtitle media on every call (+1), or null; any thread.
  CAssetSubtitleConverter* CreateSubtitleConverter(long media) const noexcept;
  // A new converter of the captions a video media carries (+1), or null when there is no such media.
  // Without caption data in its pictures, the file's 'c608' track is read; without either, the
  // converter gives gaps only.
  CAssetSubtitleConverter* CreateCaptionConverter(long videoMedia) const noexcept;
  // Fills up to 16 channel labels of properties (0 = unknown) and their count.
  static Status GetLabelsForProperties(int8_t labels[16], int32_t& count, const CAudioProperties* properties) noexcept;

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

  struct State;

 protected:
  ~CAssetReader2() override;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Quillmarsh::Mox
