#pragma once
// What the video and audio tab tests share: a window without a platform window that keeps the
// alerts shown on it and answers its button alerts with a chosen button, the inspector attached to
// such a window from a template text of the tabs' views, and the numeric field formats registered
// by the names the templates give (the application controller registers them in the program).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InspectorTestSupport.h"
#include "core/util/DFormatter.h"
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

namespace tavrel::test {

// One alert shown on the window: its title (empty for an error alert), message and informative or
// recovery text, with its buttons.
struct ShownAlert {
  std::string title;
  std::string message;
  std::string informative;
  std::vector<std::string> buttons;
};

class AnsweringWindow : public StandInWindow {
 public:
  void ShowErrorWithRecovery(const std::string& message, const std::string& recovery) override {
    alerts.push_back({std::string(), message, recovery, {}});
  }
  void RunAlertWithButtons(const std::string& title, const std::string& message, const std::string& informative,
                           std::vector<std::string> buttons, std::function<void(std::string)> completion) override {
    alerts.push_back({title, message, informative, buttons});
    if (completion) completion(answer);
  }

  std::vector<ShownAlert> alerts;
  // The button every button alert is answered with.
  std::string answer = "Cancel";
};

template <typename Format>
Zell::DFormatterFactory::Creator FormatCreator() {
  return [] { return std::shared_ptr<Zell::DFormatter>(Zell::DCreate<Format>()); };
}

inline void RegisterFieldFormats() {
  auto factory = Zell::DFormatters();
  if (!factory) return;
  factory->Register("CropSizeWidthFormat", FormatCreator<SCropSizeWidthFormat>());
  factory->Register("CropSizeHeightFormat", FormatCreator<SCropSizeHeightFormat>());
  factory->Register("CropLeftFormat", FormatCreator<SCropLeftFormat>());
  factory->Register("CropTopFormat", FormatCreator<SCropTopFormat>());
  factory->Register("CropRightFormat", FormatCreator<SCropRightFormat>());
  factory->Register("CropBottomFormat", FormatCreator<SCropBottomFormat>());
  factory->Register("ClapSizeWidthFormat", FormatCreator<SClapSizeWidthFormat>());
  factory->Register("ClapSizeHeightFormat", FormatCreator<SClapSizeHeightFormat>());
  factory->Register("ClapLeftFormat", FormatCreator<SClapLeftFormat>());
  factory->Register("ClapTopFormat", FormatCreator<SClapTopFormat>());
  factory->Register("ClapRightFormat", FormatCreator<SClapRightFormat>());
  factory->Register("ClapBottomFormat", FormatCreator<SClapBottomFormat>());
  factory->Register("ResizeWidthFormat", FormatCreator<SResizeWidthFormat>());
  factory->Register("ResizeHeightFormat", FormatCreator<SResizeHeightFormat>());
  factory->Register("ResizedSizeFormat", FormatCreator<SResizedSizeFormat>());
}

// The views of the video and audio tabs that the controller is handed or finds by name.
inline std::string TabsTemplate() {
  std::string text = "<Window><View Layout=\"Vertical\">";
  for (const char* name :
       {"CropSizeWidth", "CropSizeHeight", "CropLeft", "CropTop", "CropRight", "CropBottom", "ClapSizeWidth",
        "ClapSizeHeight", "ClapLeft", "ClapTop", "ClapRight", "ClapBottom", "ResizeWidth", "ResizeHeight"}) {
    text += std::string("<TextField Name=\"") + name + "\" Self=\"{" + name + "}\" Formatter=\"" + name + "Format\"/>";
  }
  text += R"(<StaticText Name="ResizedSize" Self="{ResizedSize}" Formatter="ResizedSizeFormat"/>)";
  text += R"(<StaticText Name="ResizeStaticSize" Self="{ResizeStaticSize}"/>)";
  text += R"(<View Name="ResizeDynamicSize"/>)";
  for (const char* name : {"ResizeSecondConstraintPopup", "AspectRatioPopup", "DeinterlacingPopup", "ProgramPopup"})
    text += std::string("<Popup Name=\"") + name + "\" Self=\"{" + name + "}\"/>";
  text += R"(<Popup Name="DeinterlacingOnOff" Self="{DeinterlacingOnOff}" ValueTag="Tag"><Menu>)"
          R"(<MenuItem Title="None" Tag="none"/><MenuItem Title="Deinterlace" Tag="deinterlace"/></Menu></Popup>)";
  text +=
      R"(<Popup Name="LPCM_FormatPopup" Self="{LPCM_FormatPopup}" ValueTag="Tag"><Menu>)"
      R"(<MenuItem Title="32-bit Float" Tag="fl32"/><MenuItem Title="16-bit Integer" Tag="in16"/>)"
      R"(<MenuItem Title="24-bit Integer" Tag="in24"/><MenuItem Title="32-bit Integer" Tag="in32"/></Menu></Popup>)";
  text += R"(<Popup Name="LPCM_EndianPopup" Self="{LPCM_EndianPopup}" ValueTag="Tag"><Menu>)"
          R"(<MenuItem Title="Big-Endian" Tag="B"/><MenuItem Title="Little-Endian" Tag="L"/></Menu></Popup>)";
  for (const char* name :
       {"AudioDetails", "AudioDetailsNoSelection", "SingleSourceChannelDisplay", "MixSourceChannelDisplay"})
    text += std::string("<View Name=\"") + name + "\"/>";
  text += "</View></Window>";
  return text;
}

// An inspector whose window is read from the text and attached at once, so that its views have
// loaded when this returns.
inline std::shared_ptr<SInspectorController> AnsweringInspector(const std::string& text,
                                                                std::shared_ptr<AnsweringWindow>& window) {
  RegisterFieldFormats();
  auto inspector = Zell::DCreate<SInspectorController>();
  window = Zell::DCreate<AnsweringWindow>();
  window->Deserialize(Zell::DXml::Create(text)->ChildByIndex(0));
  inspector->SetWindow(window);
  return inspector;
}

}  // namespace tavrel::test
