/*
 * Builds the table that ties each formatter name to a way of making that formatter. NewFormatterOf
 * turns a type into a creator without arguments, and ProductFormatters keeps the name and creator
 * pairs in one static vector. Filling the table makes no formatter; one comes into being when a
 * caller runs its creator. The field formats are declared outside any namespace and the other
 * formatters in Zell, which is why only the latter are qualified in the list.
 */
#include "inspector/formatters/ProductFormatters.h"

#include "core/object/DCreate.h"
#include "inspector/formats/SClapBottomFormat.h"
#include "inspector/formats/SClapLeftFormat.h"
#include "inspector/formats/SClapRightFormat.h"
#include "inspector/formats/SClapSizeHeightFormat.h"
#include "inspector/formats/SClapSizeWidthFormat.h"
#include "inspector/formats/SClapTopFormat.h"
#include "inspector/formats/SCropBottomFormat.h"
#include "inspector/formats/SCropLeftFormat.h"
#include "inspector/formats/SCropRightFormat.h"
#include "inspector/formats/SCropSizeHeightFormat.h"
#include "inspector/formats/SCropSizeWidthFormat.h"
#include "inspector/formats/SCropTopFormat.h"
#include "inspector/formats/SResizeHeightFormat.h"
#include "inspector/formats/SResizeWidthFormat.h"
#include "inspector/formats/SResizedSizeFormat.h"
#include "inspector/formats/STicksTimecodeFormat.h"
#include "inspector/formatters/SFormatterAudioChannelLabel.h"
#include "inspector/formatters/SFormatterAudioFormat.h"
#include "inspector/formatters/SFormatterChannelSingleSource.h"
#include "inspector/formatters/SFormatterColorspace.h"
#include "inspector/formatters/SFormatterFrameSizeWithThickness.h"
#include "inspector/formatters/SFormatterFramerateFieldOrder.h"
#include "inspector/formatters/SFormatterImageFrameSize.h"
#include "inspector/formatters/SFormatterLabel.h"
#include "inspector/formatters/SFormatterLanguage.h"
#include "inspector/formatters/SFormatterPixelAspectRatio.h"
#include "inspector/formatters/SFormatterSampleRate.h"
#include "inspector/formatters/SFormatterShortAudioFormat.h"
#include "inspector/formatters/SFormatterShortLanguage.h"
#include "inspector/formatters/SFormatterShortSubtitleFormat.h"
#include "inspector/formatters/SFormatterSubsampling.h"
#include "inspector/formatters/SFormatterSubtitleFormat.h"
#include "inspector/formatters/SFormatterVideoFormat.h"

namespace Tavrel {

namespace {

// T must derive from Zell::DFormatter, since the new object is handed over as a shared pointer to
// that base. Its full definition is needed too, so a new entry in the table also needs its header
// included above.
template <typename T>
Zell::DFormatterFactory::Creator NewFormatterOf() {
  // Each call makes its own object instead of handing out a shared one. The size and inset formats
  // keep the controller set on them, so two windows sharing an instance would both be checked
  // against whichever controller was set last. The lambda captures nothing, so a creator depends
  // on no object that has to outlive it.
  return [] { return std::shared_ptr<Zell::DFormatter>(Zell::DCreate<T>()); };
}

}  // namespace

// Hands out a reference to the one table, so a caller can walk it without copying; it is const and
// stays the same after the first call.
const NamedFormatters& ProductFormatters() {
  // Filled on the first call, and once only even if several threads arrive together, as the
  // language guarantees for a local static. A vector keeps the pairs in the order written, which a
  // map sorted by name would lose. It also accepts a name listed twice, so keeping names distinct
  // is up to whoever adds an entry.
  static const NamedFormatters formatters = {
      {"VideoFormat", NewFormatterOf<Zell::SFormatterVideoFormat>()},
      {"AudioFormat", NewFormatterOf<Zell::SFormatterAudioFormat>()},
      {"ShortAudioFormat", NewFormatterOf<Zell::SFormatterShortAudioFormat>()},
      {"Subsampling", NewFormatterOf<Zell::SFormatterSubsampling>()},
      {"Colorspace", NewFormatterOf<Zell::SFormatterColorspace>()},
      {"ShortLanguage", NewFormatterOf<Zell::SFormatterShortLanguage>()},
      {"Language", NewFormatterOf<Zell::SFormatterLanguage>()},
      {"FramerateFieldOrder", NewFormatterOf<Zell::SFormatterFramerateFieldOrder>()},
      {"ImageFrameSize", NewFormatterOf<Zell::SFormatterImageFrameSize>()},
      {"FrameSizeWithThickness", NewFormatterOf<Zell::SFormatterFrameSizeWithThickness>()},
      {"PixelAspectRatio", NewFormatterOf<Zell::SFormatterPixelAspectRatio>()},
      {"SampleRate", NewFormatterOf<Zell::SFormatterSampleRate>()},
      {"SubtitleFormat", NewFormatterOf<Zell::SFormatterSubtitleFormat>()},
      {"ShortSubtitleFormat", NewFormatterOf<Zell::SFormatterShortSubtitleFormat>()},
      {"CropSizeWidthFormat", NewFormatterOf<SCropSizeWidthFormat>()},
      {"CropSizeHeightFormat", NewFormatterOf<SCropSizeHeightFormat>()},
      {"CropLeftFormat", NewFormatterOf<SCropLeftFormat>()},
      {"CropRightFormat", NewFormatterOf<SCropRightFormat>()},
      {"CropTopFormat", NewFormatterOf<SCropTopFormat>()},
      {"CropBottomFormat", NewFormatterOf<SCropBottomFormat>()},
      {"ResizeWidthFormat", NewFormatterOf<SResizeWidthFormat>()},
      {"ResizeHeightFormat", NewFormatterOf<SResizeHeightFormat>()},
      {"ResizedSizeFormat", NewFormatterOf<SResizedSizeFormat>()},
      {"ClapSizeWidthFormat", NewFormatterOf<SClapSizeWidthFormat>()},
      {"ClapSizeHeightFormat", NewFormatterOf<SClapSizeHeightFormat>()},
      {"ClapLeftFormat", NewFormatterOf<SClapLeftFormat>()},
      {"ClapRightFormat", NewFormatterOf<SClapRightFormat>()},
      {"ClapTopFormat", NewFormatterOf<SClapTopFormat>()},
      {"ClapBottomFormat", NewFormatterOf<SClapBottomFormat>()},
      {"TicksTimecodeFormat", NewFormatterOf<STicksTimecodeFormat>()},
      {"ChannelSingleSource", NewFormatterOf<Zell::SFormatterChannelSingleSource>()},
      {"AudioChannelLabel", NewFormatterOf<Zell::SFormatterAudioChannelLabel>()},
      {"Label", NewFormatterOf<Zell::SFormatterLabel>()},
  };
  return formatters;
}

}  // namespace Tavrel
