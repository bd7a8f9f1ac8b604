// The product's value formatters, registered by name for the window templates' text views.

#include "SAppController.h"

#include "core/util/DFormatter.h"
#include "core/util/DPath.h"
#include "document/package/SFormatterPackageCode.h"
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

namespace {

// A path's last component: the file an export writes, in its progress row.
class PathFileNameFormatter : public Zell::DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) override {
    return object ? Zell::DPath::Filename(object->AsStringForKeyPath(keyPath)) : std::string();
  }
};

template <typename T>
Zell::DFormatterFactory::Creator Creator() {
  // A new formatter for every view that names it, initialized before the view gets it.
  return [] { return std::shared_ptr<Zell::DFormatter>(Zell::DCreate<T>()); };
}

}  // namespace

const std::vector<std::pair<std::string, Zell::DFormatterFactory::Creator>>& SAppController::ProductFormatters() {
  static const std::vector<std::pair<std::string, Zell::DFormatterFactory::Creator>> formatters = {
      {"VideoFormat", Creator<Zell::SFormatterVideoFormat>()},
      {"AudioFormat", Creator<Zell::SFormatterAudioFormat>()},
      {"ShortAudioFormat", Creator<Zell::SFormatterShortAudioFormat>()},
      {"Subsampling", Creator<Zell::SFormatterSubsampling>()},
      {"Colorspace", Creator<Zell::SFormatterColorspace>()},
      {"ShortLanguage", Creator<Zell::SFormatterShortLanguage>()},
      {"Language", Creator<Zell::SFormatterLanguage>()},
      {"FramerateFieldOrder", Creator<Zell::SFormatterFramerateFieldOrder>()},
      {"ImageFrameSize", Creator<Zell::SFormatterImageFrameSize>()},
      {"FrameSizeWithThickness", Creator<Zell::SFormatterFrameSizeWithThickness>()},
      {"PixelAspectRatio", Creator<Zell::SFormatterPixelAspectRatio>()},
      {"SampleRate", Creator<Zell::SFormatterSampleRate>()},
      {"SubtitleFormat", Creator<Zell::SFormatterSubtitleFormat>()},
      {"ShortSubtitleFormat", Creator<Zell::SFormatterShortSubtitleFormat>()},
      {"CropSizeWidthFormat", Creator<SCropSizeWidthFormat>()},
      {"CropSizeHeightFormat", Creator<SCropSizeHeightFormat>()},
      {"CropLeftFormat", Creator<SCropLeftFormat>()},
      {"CropRightFormat", Creator<SCropRightFormat>()},
      {"CropTopFormat", Creator<SCropTopFormat>()},
      {"CropBottomFormat", Creator<SCropBottomFormat>()},
      {"ResizeWidthFormat", Creator<SResizeWidthFormat>()},
      {"ResizeHeightFormat", Creator<SResizeHeightFormat>()},
      {"ResizedSizeFormat", Creator<SResizedSizeFormat>()},
      {"ClapSizeWidthFormat", Creator<SClapSizeWidthFormat>()},
      {"ClapSizeHeightFormat", Creator<SClapSizeHeightFormat>()},
      {"ClapLeftFormat", Creator<SClapLeftFormat>()},
      {"ClapRightFormat", Creator<SClapRightFormat>()},
      {"ClapTopFormat", Creator<SClapTopFormat>()},
      {"ClapBottomFormat", Creator<SClapBottomFormat>()},
      {"TicksTimecodeFormat", Creator<STicksTimecodeFormat>()},
      {"ChannelSingleSource", Creator<Zell::SFormatterChannelSingleSource>()},
      {"AudioChannelLabel", Creator<Zell::SFormatterAudioChannelLabel>()},
      {"Label", Creator<Zell::SFormatterLabel>()},
      {"PathFileName", Creator<PathFileNameFormatter>()},
      {"PackageCode", Creator<Tavrel::SFormatterPackageCode>()},
  };
  return formatters;
}

void SAppController::RegisterFormatters() {
  const std::shared_ptr<Zell::DFormatterFactory> factory = Zell::DFormatters();
  if (!factory) return;
  for (const auto& [name, creator] : ProductFormatters()) factory->Register(name, creator);
}
