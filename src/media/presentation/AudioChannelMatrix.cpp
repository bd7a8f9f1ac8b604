#include "media/presentation/AudioChannelMatrix.h"

#include <algorithm>

namespace Tavrel {

void AudioChannelMatrix::AddRow() { rows_.emplace_back(); }

void AudioChannelMatrix::AddEntry(std::shared_ptr<MoxAudioTrack> track, std::shared_ptr<MoxAudioChannel> channel,
                                  bool mute, bool solo) {
  // A record before any row would have nowhere to go: it starts the first row.
  if (rows_.empty()) AddRow();
  rows_.back().push_back(MuteSolo{std::move(track), std::move(channel), mute, solo});
}

std::vector<std::vector<bool>> AudioChannelMatrix::MutedChannels() const {
  const bool anySolo = std::any_of(rows_.begin(), rows_.end(), [](const Row& row) {
    return std::any_of(row.begin(), row.end(), [](const MuteSolo& record) { return record.solo; });
  });
  std::vector<std::vector<bool>> muted;
  muted.reserve(rows_.size());
  for (const auto& row : rows_) {
    std::vector<bool> flags;
    flags.reserve(row.size());
    for (const auto& record : row) flags.push_back(record.mute ? true : (record.solo ? false : anySolo));
    muted.push_back(std::move(flags));
  }
  return muted;
}

}  // namespace Tavrel
