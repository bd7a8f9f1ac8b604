#pragma once
// The export compressor settings of a video track: the chosen output format's display text and the
// track whose video it compresses (held weakly). Concrete kinds name their formats and build the
// media layer's compressor. UI thread only.

#include <string>

#include "core/object/DModelObject.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "media/tracks/MoxTrack.h"
#include "mox/writer/CAssetVideoCompressor.h"

class MoxCompressor : public Zell::DModelObject {
 public:
  static inline const std::string kFormatStringKey = "FormatString";
  static inline const std::string kTrackKey = "Track";

  MoxCompressor() = default;
  ~MoxCompressor() override = default;

  // A new media-layer compressor with one reference for the caller, or null.
  virtual Quillmarsh::Mox::CAssetVideoCompressor* CreateVideoCompressor() = 0;
  // The format and the track's display size as text.
  virtual std::string FormatDescription() = 0;

  Zell::DPropertyT<std::string> formatString{this, kFormatStringKey};
  Zell::DPropertyObjectT_Weak<MoxTrack> track{this, kTrackKey};
};
