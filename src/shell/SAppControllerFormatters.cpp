// The product's value formatters, registered by name for the window templates' text views.

#include "SAppController.h"

#include "core/object/DCreate.h"
#include "core/util/DFormatter.h"
#include "core/util/DPath.h"
#include "document/package/SFormatterPackageCode.h"
#include "inspector/formatters/ProductFormatters.h"

namespace {

// A path's last component: the file an export writes, in its progress row.
class PathFileNameFormatter : public Zell::DFormatter {
 public:
  std::string FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) override {
    return object ? Zell::DPath::Filename(object->AsStringForKeyPath(keyPath)) : std::string();
  }
};

}  // namespace

const std::vector<std::pair<std::string, Zell::DFormatterFactory::Creator>>& SAppController::ProductFormatters() {
  // The inspector's formatters, then the export progress row's file name and the store package's code.
  static const std::vector<std::pair<std::string, Zell::DFormatterFactory::Creator>> formatters = [] {
    auto all = Tavrel::ProductFormatters();
    all.emplace_back("PathFileName",
                     [] { return std::shared_ptr<Zell::DFormatter>(Zell::DCreate<PathFileNameFormatter>()); });
    all.emplace_back("PackageCode",
                     [] { return std::shared_ptr<Zell::DFormatter>(Zell::DCreate<Tavrel::SFormatterPackageCode>()); });
    return all;
  }();
  return formatters;
}

void SAppController::RegisterFormatters() {
  const std::shared_ptr<Zell::DFormatterFactory> factory = Zell::DFormatters();
  if (!factory) return;
  for (const auto& [name, creator] : ProductFormatters()) factory->Register(name, creator);
}
