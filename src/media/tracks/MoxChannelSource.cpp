/*
 * Copies a channel source together with its weak asset link, and builds the text identifier from
 * the asset's path, track and channel.
 */
#include "media/tracks/MoxChannelSource.h"

#include <sstream>

#include "core/util/Log.h"
#include "media/asset/MoxAsset.h"

MoxChannelSource::MoxChannelSource() = default;
MoxChannelSource::~MoxChannelSource() = default;

const std::string& MoxChannelSource::ModelTypeName() const {
  static const std::string name = "ChannelSource";
  return name;
}

void MoxChannelSource::CopyFrom(std::shared_ptr<Zell::DObject> other) {
  Zell::DModelObject::CopyFrom(other);
  // An object of another type leaves the present link as it was.
  if (auto source = Zell::DCast<MoxChannelSource>(other)) asset_ = source->Asset();
}

std::string MoxChannelSource::SourceUniqueID() const {
  std::ostringstream id;
  if (auto asset = Asset()) {
    id << asset->path();
  } else {
    Zell::Log("BAD ASSET\n");
  }
  id << ':' << track() << ':' << channel();
  return id.str();
}
