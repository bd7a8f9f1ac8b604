#pragma once
// The mute and solo state of every channel of every audio track of a presentation: one row per track
// in the presentation's order, one record per channel in the track's order. The player turns it into
// the gains of its playback mix. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DObject.h"

class MoxAudioTrack;
class MoxAudioChannel;

namespace Tavrel {

// One channel's mute and solo flags with the track and the channel it belongs to; passed by value.
// The channel may be empty.
struct MuteSolo {
  std::shared_ptr<MoxAudioTrack> track;
  std::shared_ptr<MoxAudioChannel> channel;
  bool mute = false;
  bool solo = false;

  // The channel's "Channel" number; -1 without a channel.
  int32_t ChannelIndex() const;
  // The track's "TrackLabel"; empty without a track.
  std::string TrackName() const;
  // The "Path" of the asset of the channel's only source; empty unless the channel has exactly one
  // source whose asset is still there.
  std::string FilePath() const;
};

class AudioChannelMatrix : public Zell::DObject {
 public:
  using Row = std::vector<MuteSolo>;

  AudioChannelMatrix() = default;

  // Appends an empty row at the end.
  void AddRow();
  // Appends a record to the last row; nothing when there is no row yet.
  void AddEntry(std::shared_ptr<MoxAudioTrack> track, std::shared_ptr<MoxAudioChannel> channel, bool mute, bool solo);
  // Per row, per record: muted when its own mute flag is set, or, while any record anywhere is soloed,
  // when it is not soloed itself. Mute wins over solo on one record.
  std::vector<std::vector<bool>> MutedChannels() const;

  // The rows, for finding records and changing their flags in place.
  std::vector<Row>& Rows() { return rows_; }
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

}  // namespace Tavrel
