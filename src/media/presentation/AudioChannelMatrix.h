#pragma once
// The mute and solo state of every channel of every audio track of a presentation: one row per track
// in the presentation's order, one record per channel in the track's order. The player turns it into
// the gains of its playback mix. UI thread only.

#include <memory>
#include <vector>

#include "core/object/DObject.h"

class MoxAudioTrack;
class MoxAudioChannel;

namespace Tavrel {

// One channel's mute and solo flags with the track and the channel it belongs to; passed by value.
struct MuteSolo {
  std::shared_ptr<MoxAudioTrack> track;
  std::shared_ptr<MoxAudioChannel> channel;
  bool mute = false;
  bool solo = false;
};

class AudioChannelMatrix : public Zell::DObject {
 public:
  using Row = std::vector<MuteSolo>;

  AudioChannelMatrix() = default;

  // Appends an empty row at the end.
  void AddRow();
  // Appends a record to the last row, starting a row when there is none yet.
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
