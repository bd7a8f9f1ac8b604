#pragma once
// The product's settings: the framework's preferences object with the product's keys declared on
// top, each a typed property that windows bind to by key path and that the framework writes to the
// settings file after every change. Its type stays "Preferences", the root element of that file.
// Created once by the application controller at start-up. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "app/preferences/DPreferences.h"
#include "core/properties/DPropertyT.h"

class SAppPreferences : public Zell::DPreferences {
 public:
  static constexpr const char* kInspectorTab = "InspectorTab";
  static constexpr const char* kMuteInactives = "MuteInactives";
  static constexpr const char* kCheckForUpdateFrequence = "CheckForUpdateFrequence";
  static constexpr const char* kCheckForUpdateLastTime = "CheckForUpdateLastTime";
  static constexpr const char* kPreviousExportSource = "PreviousExportSource";
  static constexpr const char* kPreviousExportDestination = "PreviousExportDestination";
  static constexpr const char* kOpenExportedFilesAutomatically = "OpenExportedFilesAutomatically";
  static constexpr const char* kDefaultTimeFormat = "DefaultTimeFormat";
  static constexpr const char* kDefaultShowRemainingTime = "DefaultShowRemainingTime";
  static constexpr const char* kAllowVideoFlair = "AllowVideoFlair";
  static constexpr const char* kAllowGpuBuffers = "AllowGpuBuffers";
  static constexpr const char* kTargetVideoQueueCapacity = "TargetVideoQueueCapacity";
  static constexpr const char* kMaxVideoQueueMB = "MaxVideoQueueMB";
  // Created on first use by the open panels: the folder of the last file chosen.
  static constexpr const char* kOpenMediaDirectory = "OpenMediaDirectory";

  // The application's preferences object as this class; empty before the controller made it.
  static std::shared_ptr<SAppPreferences> Instance();

  // A text that cannot be read as its number or flag key's type (a damaged or hand-edited file)
  // changes nothing and gives false, so the key keeps its value; anything else as the base does.
  bool SetStringForKeyPath(const std::string& path, const std::string& value) override;

  // The four-character code of the inspector's tab, stored as its characters.
  Zell::DPropertyT<std::uint32_t> inspectorTab_{this, kInspectorTab};
  Zell::DPropertyT<bool> muteInactives_{this, kMuteInactives};
  // "N" never, "D" daily, "M" monthly, anything else weekly.
  Zell::DPropertyT<std::string> checkForUpdateFrequence_{this, kCheckForUpdateFrequence, "W"};
  // Seconds since 1970 (UTC) of the last check that was answered.
  Zell::DPropertyT<std::int64_t> checkForUpdateLastTime_{this, kCheckForUpdateLastTime};
  Zell::DPropertyT<std::string> previousExportSource_{this, kPreviousExportSource};
  Zell::DPropertyT<std::string> previousExportDestination_{this, kPreviousExportDestination};
  Zell::DPropertyT<bool> openExportedFilesAutomatically_{this, kOpenExportedFilesAutomatically};
  // "hmsf", "frames" or "timecode"; new documents start with it.
  Zell::DPropertyT<std::string> defaultTimeFormat_{this, kDefaultTimeFormat, "hmsf"};
  Zell::DPropertyT<bool> defaultShowRemainingTime_{this, kDefaultShowRemainingTime, true};
  Zell::DPropertyT<std::int32_t> storePackageType_{this, "iTunesStorePackage_PackageType"};
  Zell::DPropertyT<std::int32_t> storeAssetType_{this, "iTunesStorePackage_AssetType"};
  Zell::DPropertyT<std::string> storeProviderName_{this, "iTunesStorePackage_ProviderName"};
  Zell::DPropertyT<std::string> storeTerritory_{this, "iTunesStorePackage_Territory"};
  Zell::DPropertyT<std::string> storeLocale_{this, "iTunesStorePackage_Locale"};
  Zell::DPropertyT<std::string> storeOriginalSpokenLocale_{this, "iTunesStorePackage_OriginalSpokenLocale"};
  Zell::DPropertyT<std::string> storeTitleLocale_{this, "iTunesStorePackage_TitleLocale"};
  Zell::DPropertyT<std::int32_t> storeTitleTimecodeType_{this, "iTunesStorePackage_TitleTimecodeType"};
  Zell::DPropertyT<bool> allowVideoFlair_{this, kAllowVideoFlair, true};
  Zell::DPropertyT<bool> allowGpuBuffers_{this, kAllowGpuBuffers, false};
  // The player's queue of decoded video: frames, and mebibytes at most.
  Zell::DPropertyT<std::int32_t> targetVideoQueueCapacity_{this, kTargetVideoQueueCapacity, 16};
  Zell::DPropertyT<std::int32_t> maxVideoQueueMB_{this, kMaxVideoQueueMB, 128};
};
