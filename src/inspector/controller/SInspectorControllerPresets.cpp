// The preset lists of the video tab's pop-up menus: frame sizes, display and pixel aspect ratios,
// and the ProRes flavours. The lists are built anew each time a menu is filled; the pop-up owns
// them afterwards.

#include "core/util/Localize.h"
#include "inspector/controller/SInspectorController.h"
#include "inspector/formatters/FormatterText.h"
#include "inspector/presets/PopupEntries.h"
#include "media/tracks/MoxVideoTrack.h"

void SInspectorController::FrameSizePresets(Zell::DObjectVector& list) {
  struct Preset {
    const char* name;  // none: a separator
    double width, height;
  };
  // Handheld devices, television, computer displays.
  static constexpr Preset kPresets[] = {
      {"iPod Nano", 432, 240},
      {"iPod Classic", 320, 240},
      {"iPhone 3GS", 480, 320},
      {"iPhone 4", 960, 640},
      {"iPad 2", 1024, 768},
      {"iPad mini", 1024, 768},
      {"iPad (Retina)", 2048, 1536},
      {nullptr, 0, 0},
      {"NTSC without Blanking", 704, 480},
      {"NTSC with VBI & HBI", 720, 486},
      {"NTSC with HBI", 720, 480},
      {"PAL without Blanking", 704, 576},
      {"PAL with Blanking", 720, 576},
      {"EDTV 480", 720, 480},
      {"EDTV 576", 720, 576},
      {"HDTV 720", 1280, 720},
      {"HDTV 1080", 1920, 1080},
      {nullptr, 0, 0},
      {"QVGA", 320, 240},
      {"VGA", 640, 480},
      {"SVGA", 800, 600},
      {"WVGA", 854, 480},
      {"XGA", 1024, 768},
      {"SXGA", 1280, 1024},
      {"SXGA+", 1400, 1050},
      {"UXGA", 1600, 1200},
      {"WSXGA+", 1680, 1050},
      {"WUXGA", 1920, 1200},
      {"QXGA", 2048, 1536},
      {"QSXGA", 2560, 2048},
      {"WQXGA", 2560, 1600},
  };
  for (const Preset& preset : kPresets) {
    if (preset.name)
      AddSizeItem(list, Zell::DSize(preset.width, preset.height), Zell::Localize(preset.name));
    else
      AddSeparatorItem(list);
  }
}

void SInspectorController::AspectRatioPresets(Zell::DObjectVector& list) {
  AddHeadingItem(list, Zell::Localize("Computer"));
  AddRatioItem(list, Zell::DSize(5, 4));
  AddRatioItem(list, Zell::DSize(16, 10));
  AddSeparatorItem(list);
  AddHeadingItem(list, "SDTV");
  AddRatioItem(list, Zell::DSize(4, 3));
  AddSeparatorItem(list);
  AddHeadingItem(list, "HDTV & UHDTV");
  AddRatioItem(list, Zell::DSize(16, 9));
  AddSeparatorItem(list);
  AddHeadingItem(list, "2K & 4K");
  AddRatioItem(list, Zell::DSize(256, 135));
  AddSeparatorItem(list);
  AddHeadingItem(list, Zell::Localize("Film"));
  for (double ratio : {1.85, 2.35, 2.40}) AddRatioItem(list, ratio);
}

std::vector<Zell::DSize> SInspectorController::PixelAspectRatioPresets() {
  return {{1, 1}, {4, 3}, {8, 9}, {10, 11}, {12, 11}, {16, 11}, {16, 15}, {32, 27}, {40, 33}, {64, 45}};
}

void SInspectorController::BuildRatioMenu(double ratio) {
  auto popup = aspectRatioPopup_();
  if (!popup || !PresentationVideoTrack()) return;
  Zell::DObjectVector list;
  if (pixelAspectRatioType_() == kPixelAspectRatios) {
    for (const Zell::DSize& preset : PixelAspectRatioPresets()) AddRatioItem(list, preset);
  } else {
    AspectRatioPresets(list);
  }
  // A ratio that no preset names is shown as it is, but cannot be chosen again.
  if (ratio != 0.0) {
    AddSeparatorItem(list);
    const std::string title = Zell::Localize("Other (%1)", {Zell::TwoDecimals(ratio)});
    AddTitleItem(list, title, title, false);
    list.back()->SetDoubleForKeyPath(kEntryRatio, ratio);
    list.back()->SetSizeForKeyPath(kEntrySize, Zell::DSize(ratio, 1.0));
  }
  popup->SetContent(std::move(list));
}

void SInspectorController::ProResFormats() {
  auto popup = proResPopup_();
  if (!popup) return;
  // Only the flavour a new compressor starts with can be chosen.
  popup->SetContent({
      MakeMenuItem("Apple ProRes 422 (Proxy)", "apco", false),
      MakeMenuItem("Apple ProRes 422 (LT)", "apcs", false),
      MakeMenuItem("Apple ProRes 422", "apcn", false),
      MakeMenuItem("Apple ProRes 422 (HQ)", "apch", true),
      MakeMenuItem("---", "", false),
      MakeMenuItem("Apple ProRes 4444", "ap4h", false),
  });
}
