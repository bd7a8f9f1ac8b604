#pragma once
// Assets loaded from the generated media fixtures.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/object/DCreate.h"
#include "core/values/DError.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioChannel.h"
#include "media/tracks/MoxChannelSource.h"
#include "mox/MoxFixtures.h"

namespace tavrel::test {

struct LoadedAsset {
  Quillmarsh::Mox::RObject<Quillmarsh::Mox::CAssetReader2> reader;
  std::shared_ptr<MoxAsset> asset;
  Zell::DError result = Zell::Doh;
};

// The fixture opened and loaded into a new asset; reader is empty when the file cannot be opened.
inline LoadedAsset LoadFixture(const std::string& name) {
  LoadedAsset loaded;
  loaded.reader = OpenFixture(name);
  loaded.asset = Zell::DCreate<MoxAsset>();
  if (loaded.reader) loaded.result = loaded.asset->LoadTracks(loaded.reader.get());
  return loaded;
}

// A source reading channel `channel` of audio track `track` of the asset.
inline std::shared_ptr<MoxChannelSource> Source(const std::shared_ptr<MoxAsset>& asset, int32_t track,
                                                int32_t channel) {
  auto source = Zell::DCreate<MoxChannelSource>();
  source->SetAsset(asset);
  source->track = track;
  source->channel = channel;
  return source;
}

// A channel with its number, label and sources.
inline std::shared_ptr<MoxAudioChannel> Channel(int32_t number, MoxAudioLabel label,
                                                std::vector<std::shared_ptr<MoxChannelSource>> sources) {
  auto channel = Zell::DCreate<MoxAudioChannel>();
  channel->channel = number;
  channel->label = label;
  channel->sources = std::move(sources);
  return channel;
}

}  // namespace tavrel::test
