#pragma once
// What the user decides about a store delivery package: provider, languages, territory, asset kind,
// the movie's name in the package, and what the document contributes (chapters, crop, additional
// data files, the chapters' time-code type). The seven user choices are remembered in the
// preferences ("iTunesStorePackage_" and the key) from one package to the next; loading them writes
// nothing back. "IsComplete" says whether everything required is filled in. Shared by the settings
// dialog and the package writer. UI thread; read by the packaging thread while a package is written.

#include <functional>
#include <memory>
#include <string>

#include "core/object/DModelObject.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/values/DThickness.h"
#include "document/model/SChapter.h"
#include "document/package/SiTunesStorePackageAsset.h"

namespace Tavrel {

class SiTunesStorePackageSettings : public Zell::DModelObject {
 public:
  // 1 makes "OriginalSpokenLocale" required.
  enum class PackageType : int { Standard = 0, OriginalLanguage = 1 };
  enum class AssetType : int { Full = 0, Preview = 1 };
  // The time-code format of the chapter start times.
  enum class TimecodeType : int { NonDrop2997 = 1, Drop2997 = 2, NonDrop23976 = 3, NonDrop25 = 4 };

  static inline const std::string kPreferencePrefix = "iTunesStorePackage_";

  SiTunesStorePackageSettings();
  ~SiTunesStorePackageSettings() override;

  // The stored choices, the defaults of the rest, the locale and territory lists, then "IsComplete".
  void Init() override;
  // Writes a changed user choice to the preferences (not while initialising), then recomputes
  // "IsComplete".
  void DidChangeProperty(const Zell::DProperty& property) override;
  const std::string& ModelTypeName() const override;

  void UpdateIsComplete();

  // The time-code format text of a "TitleTimecodeType" value ("30/999 1000/dropNTSC"); "" for a
  // value outside the four.
  static std::string TimecodeFormat(int type);
  // The type for a video frame rate (numerator / denominator): 24 and 23.976 give 3, 25 gives 4,
  // 29.97 gives 2 when the first time code is drop-frame (asked only then), else 1; every other
  // rate, and a denominator of 0, gives 1.
  static TimecodeType TimecodeTypeForFrameRate(double numerator, double denominator,
                                               const std::function<bool()>& firstTimeCodeIsDropFrame);

  Zell::DPropertyEnumT<PackageType> packageType{this, "PackageType", PackageType::Standard};
  Zell::DPropertyEnumT<AssetType> assetType{this, "AssetType", AssetType::Full};
  Zell::DPropertyT<std::string> providerName{this, "ProviderName"};
  // The territory of a preview asset.
  Zell::DPropertyT<std::string> territory{this, "Territory"};
  // The language of the package and of every chapter title.
  Zell::DPropertyT<std::string> locale{this, "Locale"};
  // Required with "PackageType" 1; not written into the package.
  Zell::DPropertyT<std::string> originalSpokenLocale{this, "OriginalSpokenLocale"};
  // The locale of the movie's data file.
  Zell::DPropertyT<std::string> titleLocale{this, "TitleLocale"};
  Zell::DPropertyEnumT<TimecodeType> titleTimecodeType{this, "TitleTimecodeType", TimecodeType::Drop2997};
  Zell::DPropertyVectorT<SiTunesStorePackageAsset> secondaryFiles{this, "SecondaryFiles"};
  // The movie's file name inside the package.
  Zell::DPropertyT<std::string> movieName{this, "MovieName"};
  Zell::DPropertyVectorT<SChapter> chapters{this, "Chapters"};
  // Pixels (left, top, right, bottom), written with the movie's data file.
  Zell::DPropertyT<Zell::DThickness> crop{this, "Crop", Zell::DThickness()};
  // Menu items titled with each locale description and each territory, for the dialog's lists.
  Zell::DPropertyVectorT<Zell::DObject> availableLocales{this, "AvailableLocales"};
  Zell::DPropertyVectorT<Zell::DObject> availableTerritories{this, "AvailableTerritories"};
  Zell::DPropertyT<bool> isComplete{this, Zell::DProperty::kReadOnly, "IsComplete", false};

 private:
  // The user choices kept in the preferences, in the order they are loaded.
  bool IsRemembered(const Zell::DProperty& property) const;
  void LoadPreferences();

  bool initialising_ = true;
};

}  // namespace Tavrel
