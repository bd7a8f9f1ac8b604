#include "media/presentation/AudioChannelMatrix.h"

#include <algorithm>

#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxAudioTrack.h"

namespace Tavrel {

int32_t MuteSolo::ChannelIndex() const { return channel ? channel->channel() : -1; }

std::string MuteSolo::TrackName() const { return track ? track->trackLabel() : std::string(); }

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
