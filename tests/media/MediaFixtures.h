#pragma once
// Assets loaded from the generated media fixtures.

#include <memory>
#include <string>

#include "core/object/DCreate.h"
#include "core/values/DError.h"
#include "media/asset/MoxAsset.h"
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

}  // namespace tavrel::test
