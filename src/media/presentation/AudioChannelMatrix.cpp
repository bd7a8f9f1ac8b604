/*
 * Keeps the mute and solo flags of audio channels in rows, one record per channel, and answers
 * questions about them by file, track or channel. Rows are filled in order: AddRow opens one and
 * AddEntry appends to the last. The queries share three private searches, which take the flag to
 * test as a member pointer. Transformed builds a changed matrix and leaves this one as it was.
 */
#include "media/presentation/AudioChannelMatrix.h"

#include <algorithm>

#include "core/object/DCreate.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"

namespace Tavrel {

// A record without a channel reports -1, so a search for index -1 would find it.
int32_t MuteSolo::ChannelIndex() const { return channel ? channel->channel() : -1; }

std::string MuteSolo::TrackName() const { return track ? track->trackLabel() : std::string(); }

// Only a channel with exactly one source has a file; with none or several the path is "".
std::string MuteSolo::FilePath() const {
  if (!channel) return {};
  const auto sources = channel->sources();
  if (sources.size() != 1 || !sources.front()) return {};
  auto asset = sources.front()->Asset();
  return asset ? asset->path() : std::string();
}

void AudioChannelMatrix::AddRow() { rows_.emplace_back(); }

void AudioChannelMatrix::AddEntry(std::shared_ptr<MoxAudioTrack> track, std::shared_ptr<MoxAudioChannel> channel,
                                  bool mute, bool solo) {
  // A record before any row belongs to no track's row.
  if (rows_.empty()) return;
  rows_.back().push_back(MuteSolo{std::move(track), std::move(channel), mute, solo});
}

// The result has the same shape as the rows, so a flag's position identifies its record. A solo
// anywhere in the matrix affects the rows of other tracks too.
std::vector<std::vector<bool>> AudioChannelMatrix::MutedChannels() const {
  const bool anySolo = std::any_of(rows_.begin(), rows_.end(), [](const Row& row) {
    return std::any_of(row.begin(), row.end(), [](const MuteSolo& record) { return record.solo; });
  });
  std::vector<std::vector<bool>> muted;
  muted.reserve(rows_.size());
  for (const auto& row : rows_) {
    std::vector<bool> flags;
    flags.reserve(row.size());
    // Mute wins over solo, and solo over the silence that another solo causes. A first row of one
    // soloed and one plain record and a second row of one record both muted and soloed give
    // {false, true} and {true}.
    for (const auto& record : row) flags.push_back(record.mute ? true : (record.solo ? false : anySolo));
    muted.push_back(std::move(flags));
  }
  return muted;
}

bool AudioChannelMatrix::IsFileMuted(const std::string& path) const { return IsFileFlagged(path, &MuteSolo::mute); }

bool AudioChannelMatrix::IsFileSoloed(const std::string& path) const { return IsFileFlagged(path, &MuteSolo::solo); }

bool AudioChannelMatrix::IsTrackMuted(const std::string& name) const { return IsTrackFlagged(name, &MuteSolo::mute); }

bool AudioChannelMatrix::IsTrackSoloed(const std::string& name) const { return IsTrackFlagged(name, &MuteSolo::solo); }

bool AudioChannelMatrix::IsChannelMuted(const std::string& name, int32_t index) const {
  return IsChannelFlagged(name, index, &MuteSolo::mute);
}

bool AudioChannelMatrix::IsChannelSoloed(const std::string& name, int32_t index) const {
  return IsChannelFlagged(name, index, &MuteSolo::solo);
}

// The new records share their tracks and channels with the old ones unless the update replaces
// them. An empty update gives a plain copy.
std::shared_ptr<AudioChannelMatrix> AudioChannelMatrix::Transformed(const MuteSoloUpdate& update) const {
  auto matrix = Zell::DCreate<AudioChannelMatrix>();
  matrix->rows_.reserve(rows_.size());
  for (const auto& row : rows_) {
    Row changed;
    changed.reserve(row.size());
    for (const auto& record : row) changed.push_back(update ? update(record) : record);
    matrix->rows_.push_back(std::move(changed));
  }
  return matrix;
}

// True only when at least one record has this file and all such records carry the flag; a file
// that is not found gives false. An empty path matches the records without a single file.
bool AudioChannelMatrix::IsFileFlagged(const std::string& path, bool MuteSolo::*flag) const {
  bool flagged = false;
  for (const auto& row : rows_) {
    for (const auto& record : row) {
      if (record.FilePath() != path) continue;
      if (!(record.*flag)) return false;
      flagged = true;
    }
  }
  return flagged;
}

// TrackRow does not return empty rows, so all_of cannot be true merely for lack of records.
bool AudioChannelMatrix::IsTrackFlagged(const std::string& name, bool MuteSolo::*flag) const {
  const Row* row = TrackRow(name);
  return row && std::all_of(row->begin(), row->end(), [flag](const MuteSolo& record) { return record.*flag; });
}

bool AudioChannelMatrix::IsChannelFlagged(const std::string& name, int32_t index, bool MuteSolo::*flag) const {
  const Row* row = TrackRow(name);
  if (!row) return false;
  const auto record = std::find_if(row->begin(), row->end(),
                                   [index](const MuteSolo& candidate) { return candidate.ChannelIndex() == index; });
  return record != row->end() && (*record).*flag;
}

// The first record's track names the whole row, and of two rows with the same name the first is
// found. The pointer refers into the rows and must not be kept across AddRow, which may move them.
const AudioChannelMatrix::Row* AudioChannelMatrix::TrackRow(const std::string& name) const {
  for (const auto& row : rows_) {
    if (!row.empty() && row.front().TrackName() == name) return &row;
  }
  return nullptr;
}

}  // namespace Tavrel
