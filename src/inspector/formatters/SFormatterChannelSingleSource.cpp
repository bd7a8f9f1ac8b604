/*
 * Follows a chain from the channel to its first source, that source's asset and the asset's audio
 * track, giving up with an empty text at the first missing link.
 */
#include "inspector/formatters/SFormatterChannelSingleSource.h"

#include "core/util/Localize.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxAudioTrack.h"
#include "media/tracks/MoxChannelSource.h"

namespace Zell {

std::string SFormatterChannelSingleSource::FormatValue(std::shared_ptr<DObject> object, const std::string&) {
  if (!object) return "";
  const DObjectVector sources = object->AsVectorForKeyPath("Sources");
  if (sources.empty()) return "";
  auto source = DCast<MoxChannelSource>(sources.front());
  if (!source) return "";
  auto asset = source->Asset();
  if (!asset) return "";
  auto track = asset->AudioTrackAtIndex(source->track());
  if (!track) return "";
  // The channel number is printed as stored, with no offset; sources after the first are not
  // mentioned.
  return Localize("Track") + " " + track->trackLabel() + " " + Localize("Channel") + " " +
         std::to_string(source->channel());
}

}  // namespace Zell
