#pragma once
// The mute and solo state of every channel of every audio track of a presentation: one row per track
// in the presentation's order, one record per channel in the track's order. The player turns it into
// the gains of its playback mix. UI thread only.

#include <cstdint>
#include <functional>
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

// A change of mute and solo flags: given a record, the record as it is to be. The setters make one
// that owns copies of its key and its new flag value.
using MuteSoloUpdate = std::function<MuteSolo(const MuteSolo&)>;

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

  // A file counts as muted (soloed) while every record whose file path is the path (byte for byte)
  // has the flag; false when no record comes from the file. Mixed channels come from no file.
  bool IsFileMuted(const std::string& path) const;
  bool IsFileSoloed(const std::string& path) const;
  // A track is the first non-empty row whose first record has the name; muted (soloed) when every
  // record of that row has the flag. Further rows of the same name are not asked.
  bool IsTrackMuted(const std::string& name) const;
  bool IsTrackSoloed(const std::string& name) const;
  // The flag of the first record of that track's row with the channel index; false without one.
  bool IsChannelMuted(const std::string& name, int32_t index) const;
  bool IsChannelSoloed(const std::string& name, int32_t index) const;

  // A new matrix of the same rows with every record passed through the update (copied as it is
  // without one). The matrix is a value: changes replace the presentation's "ChannelMatrix".
  std::shared_ptr<AudioChannelMatrix> Transformed(const MuteSoloUpdate& update) const;

  // The rows, for finding records and changing their flags in place.
  std::vector<Row>& Rows() { return rows_; }
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  bool IsFileFlagged(const std::string& path, bool MuteSolo::*flag) const;
  bool IsTrackFlagged(const std::string& name, bool MuteSolo::*flag) const;
  bool IsChannelFlagged(const std::string& name, int32_t index, bool MuteSolo::*flag) const;
  // The row that stands for the track of that name; null without one.
  const Row* TrackRow(const std::string& name) const;

  std::vector<Row> rows_;
};

}  // namespace Tavrel
