// The asset reader's life and its interface to the media it read: making and ending the reader, the
// container, the media of each kind and their indexers, the progress of indexing and the wait for
// its end. The open is in CAssetReader2Open.cpp, the track listing in CAssetReader2Tracks.cpp, the
// index in CAssetReader2Index.cpp; the readers it makes in CAssetReader2Creators.cpp and
// CAssetReader2Subtitles.cpp.
#include "mox/reader/CAssetReader2.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "mox/reader/CAssetReader2State.h"

namespace Quillmarsh::Mox {

// A failed allocation leaves state_ null instead of throwing out of a noexcept constructor. This
// is why the other methods test state_ before they use it.
CAssetReader2::CAssetReader2() noexcept : CObject(kType) {
  try {
    state_ = std::make_shared<State>();
  } catch (...) {
    state_.reset();
  }
}

// Stops the indexing thread before the reader goes. The stop flag is set first, because join would
// otherwise wait for the indexing to run its full length.
CAssetReader2::~CAssetReader2() {
  if (!state_) return;
  state_->stop.store(true);
  {
    // From here on, code that looks the function up under this mutex finds null.
    std::lock_guard lock(state_->progressMutex);
    state_->progress = nullptr;
  }
  if (state_->thread.joinable()) {
    // A last release from the progress function runs on the indexing thread: let it end by itself
    // (it holds the state alive).
    if (state_->thread.get_id() == std::this_thread::get_id()) {
      // A thread cannot join itself: join would throw, and an exception that leaves a destructor
      // ends the program.
      state_->thread.detach();
    } else {
      state_->thread.join();
    }
  }
}

// The reason for a failed open is lost here, as the caller sees only null. Release gives up the
// reference held since construction, which also runs the destructor.
CAssetReader2* CAssetReader2::Create(CString* path) noexcept {
  auto* reader = new CAssetReader2;
  if (!reader) return nullptr;
  if (reader->Open(path) != kOK) {
    reader->Release();
    return nullptr;
  }
  return reader;
}

// The reference is taken while the mutex is held, so the object cannot be replaced and freed
// between reading the pointer and counting it. The other getters of objects follow the same
// pattern.
CString* CAssetReader2::GetPath() const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return AddRef(state_->path.get());
}

CContainerReader* CAssetReader2::GetContainerReader() const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return AddRef(state_->container.get());
}

double CAssetReader2::GetEstimatedMaxDuration() const noexcept {
  if (!state_) return 0.0;
  std::lock_guard lock(state_->mutex);
  return state_->estimatedDuration;
}

int64_t CAssetReader2::GetBitRate() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return state_->bitRate;
}

long CAssetReader2::GetVideoMediaCount() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return long(state_->video.size());
}

long CAssetReader2::GetAudioMediaCount() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return long(state_->audio.size());
}

long CAssetReader2::GetSubtitleMediaCount() const noexcept {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  return long(state_->subtitles.size());
}

namespace {
// The caller must hold the state's mutex, as the list is read here without one. A negative index,
// or one past the end, gives null.
template <class T>
T* At(const std::vector<RObject<T>>& list, long i) {
  return i >= 0 && size_t(i) < list.size() ? AddRef(list[size_t(i)].get()) : nullptr;
}
}  // namespace

CVideoIndexer* CAssetReader2::GetVideoIndexer(long media) const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return At(state_->video, media);
}

CAudioIndexer* CAssetReader2::GetAudioIndexer(long media) const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return At(state_->audio, media);
}

CSubtitleIndexer* CAssetReader2::GetSubtitleIndexer(long media) const noexcept {
  if (!state_) return nullptr;
  std::lock_guard lock(state_->mutex);
  return At(state_->subtitles, media);
}

// Takes no lock itself, since the getters lock for themselves. Each returns a counted reference,
// which Adopt takes over and drops at the end. An unknown kind or a bad index leaves the indexer
// null and gives -1.
int32_t CAssetReader2::GetStreamIndex(uint32_t kind, long media) const noexcept {
  RObject<CMediaIndexer> indexer;
  if (kind == kVideo) indexer.Adopt(GetVideoIndexer(media));
  if (kind == kAudio) indexer.Adopt(GetAudioIndexer(media));
  if (kind == kSubtitle) indexer.Adopt(GetSubtitleIndexer(media));
  return indexer ? indexer->GetStreamIndex() : -1;
}

// False until the file is open, whatever the indexing state says.
bool CAssetReader2::GetIndexerFinished() const noexcept {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->opened) return false;
  }
  return state_->IsFinished();
}

// When indexing has already ended, the function runs on the calling thread, before this call
// returns and with progressMutex held. A null function unregisters and drops the context too.
void CAssetReader2::SetProgressFunction(ProgressFunction function, void* context) noexcept {
  if (!state_) return;
  std::lock_guard lock(state_->progressMutex);
  state_->progress = function;
  state_->progressContext = function ? context : nullptr;
  // Indexing that ended before the registration (a file indexed from its header) still reports 'done'.
  if (function && state_->IsFinished()) function(1.0, kProgressDone, context);
}

bool CAssetReader2::HasProgressFunction() const noexcept {
  if (!state_) return false;
  std::lock_guard lock(state_->progressMutex);
  return state_->progress != nullptr;
}

// A negative timeout waits without limit, and 0 only looks at the present state. The state's mutex
// is released before the wait, so other threads can go on using the getters meanwhile.
Status CAssetReader2::WaitForIndexer(int64_t timeoutMs) const noexcept {
  if (!state_) return kErrNotInitialized;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->opened) return kErrWrongState;
  }
  std::unique_lock lock(state_->finishMutex);
  // Tested before sleeping and after each wake-up, so an end that came earlier is not missed and a
  // spurious wake-up does not count as one.
  const auto done = [this] { return state_->finished; };
  if (timeoutMs < 0) {
    state_->finishCondition.wait(lock, done);
    return kOK;
  }
  // The result is the condition's value on return, so indexing that ends just as the time runs out
  // still gives kOK.
  return state_->finishCondition.wait_for(lock, std::chrono::milliseconds(timeoutMs), done) ? kOK : kErrTimedOut;
}

Status CAssetReader2::GetLabelsForProperties(int8_t labels[16], int32_t& count,
                                             const CAudioProperties* properties) noexcept {
  count = 0;
  if (!labels || !properties) return kErrInvalidArg;
  // Clears all 16 entries, so those beyond the channel count read as 0.
  std::memset(labels, 0, 16);
  const int32_t n = std::min<int32_t>(properties->GetChannels(), 16);
  for (int32_t c = 0; c < n; ++c) {
    int32_t label = 0;
    properties->GetChannelLabel(c, label);
    // A label outside 0 to 127 is stored as 0, because it would not survive the narrowing: 200
    // would turn into -56.
    labels[c] = static_cast<int8_t>(label >= 0 && label <= 127 ? label : 0);
  }
  count = n;
  return kOK;
}

}  // namespace Quillmarsh::Mox
