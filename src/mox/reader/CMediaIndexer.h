#pragma once
// Base of the per-track indexers an asset reader hands out: the track's current duration (in its time
// scale) and bit rate, which grow while the asset indexes, and a copy of its properties. Any thread.

#include <cstdint>
#include <memory>

#include "mox/base/RObject.h"
#include "mox/props/CMediaProperties.h"
#include "mox/reader/MediaIndex.h"

namespace Quillmarsh::Mox {

class CMediaIndexer : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("midx");

  // Duration in track units: from the index once it has entries, else the container's figure. A
  // subtitle track holds samples only where its events are, so it lasts from its time 0 to the end of
  // the last one (the span of its events would leave out the time before the first).
  int64_t GetDuration() const noexcept;
  // Where the track's last sample ends, in track time: the duration after the track's first sample,
  // which need not lie at 0 (a fragmented movie without an edit list presents its first frame after
  // the B-frames' delay).
  int64_t GetEndTime() const noexcept;
  // Where the track's readers reach: GetEndTime, or one unit further where the last sample starts at
  // the track's end (a still its media header ends the track on is still found by a seek to it).
  int64_t GetReachableEnd() const noexcept;
  // Bits per second: the stream's own figure, else bytes × 8 / duration from the index.
  int64_t GetBitRate() const noexcept;
  // A copy of the properties with the current duration and bit rate (+1), or null.
  CMediaProperties* GetMediaProperties() const noexcept { return CopyProperties(); }

  // The index behind the figures (shared with readers of this track).
  std::shared_ptr<const MediaIndex> GetIndex() const noexcept { return index_; }
  // The file's stream number of this track.
  int32_t GetStreamIndex() const noexcept { return streamIndex_; }
  // The stream timestamp (in the stream's time base) of the track's time 0: the start of the stream as
  // the asset reader found it. Readers that open the file again count from it, since their own
  // demuxer, which does not probe the packets, may not know it (Matroska).
  int64_t GetStreamStart() const noexcept { return streamStart_; }
  // Set once by the asset reader before the indexer is handed out.
  void SetStreamStart(int64_t start) noexcept { streamStart_ = start; }
  // Sound: the track units its decoder drops from the start of the first sample (an edit list that
  // starts inside it). The track lasts from the first sample decoded; set once, like the start.
  void SetLeadingSkip(int64_t skip) noexcept { leadingSkip_ = skip > 0 ? skip : 0; }
  int64_t GetIndexedSampleCount() const noexcept { return index_ ? int64_t(index_->GetCount()) : 0; }
  // kOK when the track's codec can be decoded; kErrUnsupported for a track that is listed, described
  // and passed through, but for whose codec there is no decoder (its decoding readers are not made).
  Status GetDecoderStatus() const noexcept { return decoderStatus_; }
  void SetDecoderStatus(Status status) noexcept { decoderStatus_ = status; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  // Takes a reference to properties, the template of every copy handed out.
  CMediaIndexer(uint32_t type, CMediaProperties* properties, std::shared_ptr<MediaIndex> index,
                int32_t streamIndex) noexcept;
  ~CMediaIndexer() override = default;

  virtual CMediaProperties* CopyProperties() const noexcept = 0;
  // Writes the current duration and bit rate into a fresh copy.
  void Refresh(CMediaProperties* copy) const noexcept;

  RObject<CMediaProperties> properties_;
  std::shared_ptr<MediaIndex> index_;
  int32_t streamIndex_;
  Status decoderStatus_ = kOK;  // set by the asset reader before the indexer is handed out
  int64_t streamStart_ = 0;
  int64_t leadingSkip_ = 0;
  bool sparse_ = false;  // samples only where there is something to show (subtitles)
};

}  // namespace Quillmarsh::Mox
