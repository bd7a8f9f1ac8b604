#include "document/package/SiTunesStorePackageSettings.h"

#include <cmath>

#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "core/util/DLocale.h"
#include "media/tables/CountryNames.h"
#include "views/menu/DMenuItem.h"

namespace Tavrel {

namespace {

std::vector<std::shared_ptr<Zell::DObject>> MenuItemsTitled(const std::vector<std::string>& titles) {
  std::vector<std::shared_ptr<Zell::DObject>> items;
  items.reserve(titles.size());
  for (const std::string& title : titles) {
    auto item = Zell::DCreate<Zell::DMenuItem>();
    item->title_ = title;
    items.push_back(item);
  }
  return items;
}

}  // namespace

SiTunesStorePackageSettings::SiTunesStorePackageSettings() = default;

SiTunesStorePackageSettings::~SiTunesStorePackageSettings() = default;

const std::string& SiTunesStorePackageSettings::ModelTypeName() const {
  static const std::string name = "iTunesStorePackageSettings";
  return name;
}

void SiTunesStorePackageSettings::Init() {
  Zell::DModelObject::Init();
  LoadPreferences();
  titleTimecodeType = TimecodeType::Drop2997;
  crop = Zell::DThickness();
  if (Zell::DLocaleXp::Create()) availableLocales = MenuItemsTitled(Zell::DLocale::AvailableLocales());
  availableTerritories = MenuItemsTitled(CountryNames);
  UpdateIsComplete();
  initialising_ = false;
}

void SiTunesStorePackageSettings::LoadPreferences() {
  const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs();
  if (!preferences) return;
  // A stored type outside 0 and 1 is ignored: the property keeps its default.
  for (Zell::DPropertyT<int>* type :
       {static_cast<Zell::DPropertyT<int>*>(&packageType), static_cast<Zell::DPropertyT<int>*>(&assetType)}) {
    const std::string key = kPreferencePrefix + type->Key();
    if (!preferences->IsPopulatedForKeyPath(key)) continue;
    const int stored = preferences->AsInt32ForKeyPath(key);
    if (stored == 0 || stored == 1) type->Set(stored);
  }
  for (Zell::DPropertyT<std::string>* text :
       {&providerName, &territory, &locale, &originalSpokenLocale, &titleLocale}) {
    const std::string key = kPreferencePrefix + text->Key();
    if (preferences->IsPopulatedForKeyPath(key)) text->Set(preferences->AsStringForKeyPath(key));
  }
}

bool SiTunesStorePackageSettings::IsRemembered(const Zell::DProperty& property) const {
  return &property == &packageType || &property == &assetType || &property == &providerName ||
         &property == &territory || &property == &locale || &property == &originalSpokenLocale ||
         &property == &titleLocale;
}

void SiTunesStorePackageSettings::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DModelObject::DidChangeProperty(property);
  if (initialising_) return;
  if (IsRemembered(property)) {
    if (const std::shared_ptr<Zell::DPreferences> preferences = Zell::DPrefs()) {
      const std::string key = kPreferencePrefix + property.Key();
      if (&property == &packageType || &property == &assetType) {
        preferences->SetInt32ForKeyPath(key, property.AsInt32());
      } else {
        preferences->SetStringForKeyPath(key, const_cast<Zell::DProperty&>(property).AsString());
      }
    }
  }
  UpdateIsComplete();
}

void SiTunesStorePackageSettings::UpdateIsComplete() {
  const bool complete = !providerName().empty() && !locale().empty() && !titleLocale().empty() &&
                        (packageType() != PackageType::OriginalLanguage || !originalSpokenLocale().empty()) &&
                        (assetType() != AssetType::Preview || !territory().empty());
  ScopedWritePermit permit(*this, &isComplete);
  isComplete = complete;
}

std::string SiTunesStorePackageSettings::TimecodeFormat(int type) {
  switch (static_cast<TimecodeType>(type)) {
    case TimecodeType::NonDrop2997: return "30/999 1000/nonDrop";
    case TimecodeType::Drop2997: return "30/999 1000/dropNTSC";
    case TimecodeType::NonDrop23976: return "24/999 1000/nonDrop";
    case TimecodeType::NonDrop25: return "25/1 1/nonDrop";
  }
  return std::string();
}

SiTunesStorePackageSettings::TimecodeType SiTunesStorePackageSettings::TimecodeTypeForFrameRate(
    double numerator, double denominator, const std::function<bool()>& firstTimeCodeIsDropFrame) {
  if (denominator == 0.0) return TimecodeType::NonDrop2997;
  const double rate = numerator / denominator;
  if (std::fabs(rate - 23.976) < 0.1) return TimecodeType::NonDrop23976;
  if (std::fabs(rate - 25.0) < 0.1) return TimecodeType::NonDrop25;
  if (std::fabs(rate - 29.97) < 0.1 && firstTimeCodeIsDropFrame && firstTimeCodeIsDropFrame())
    return TimecodeType::Drop2997;
  return TimecodeType::NonDrop2997;
}

}  // namespace Tavrel
