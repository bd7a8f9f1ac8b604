#pragma once
// What the inspector controller's tests share: the application with the product's resources (the
// inspector's and the player's window templates, copied beside the test program), real documents
// of generated clips with their player windows, and inspectors loaded from the real template or
// from a template text of the test's own that holds every view the controller names.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/view/AnimView.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/DAppResources.h"
#include "core/object/DCreate.h"
#include "core/xml/DObjectFactory.h"
#include "core/xml/DXml.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "mox/MoxFixtures.h"
#include "inspector/timecode/TimeCodeField.h"
#include "video/view/VideoView.h"
#include "views/QtApplication.h"
#include "views/WindowStandIns.h"
#include "views/alert/DAlertXp.h"
#include "views/fonts/DFontManager.h"
#include "views/view/DStandardViewTypes.h"
#include "views/window/DWindow.h"

namespace tavrel::test {

// The application with the resource folders beside the test program, their images, window
// templates and fonts loaded, and the product's view types of the player's template.
inline std::shared_ptr<Zell::DApplication> InspectorApplication() {
  QtApplication();
  setenv(Zell::DAlertXp::ENVIRONMENT_VARIABLE_DISABLE_ALERTS, "1", 1);
  Zell::DStandardViewTypes::Install();
  Zell::DStandardViewTypes::Register();
  Zell::DObjectFactory::Register<Tavrel::VideoView>();
  Zell::DObjectFactory::Register<DesktopAnimation::AnimView>();
  Zell::DObjectFactory::Register<Tavrel::TimeCodeField>("TimeCodeField");
  auto application = Zell::DApp();
  auto resources = application->Resources();
  // Once a process; the application itself may have added the folders beside the program already.
  static bool loaded = false;
  if (resources && !loaded) {
    loaded = true;
    if (resources->Directories().empty()) {
      const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
      resources->AddDirectory(folder + "/xml");
      resources->AddDirectory(folder + "/images");
    }
    resources->LoadImageSets("images.xml");
    for (const char* file : {"player.xml", "inspector.xml", "addmetadata.xml"}) resources->LoadViewTemplates(file);
    if (auto fonts = Zell::DFonts()) fonts->LoadFromResource("fonts.xml");
  }
  return application;
}

// A document of the fixture, added to the application with its player window shown, as the
// application controller opens one; it becomes the frontmost document.
inline std::shared_ptr<SDocument> OpenShownDocument(const std::string& fixture) {
  auto document = Zell::DCreate<SDocument>();
  const Zell::DError error = document->Open(FixturePath(fixture));
  EXPECT_EQ(error.Type(), Zell::DError::kNoError) << fixture;
  Zell::DApp()->AddDocument(document);
  document->ShowMainWindow();
  return document;
}

// Closes every document's player window, as the user does; the application then lets the
// documents go.
inline void CloseAllDocuments() {
  auto application = Zell::DApp();
  for (const auto& document : application->Documents())
    if (const auto player = document->mainWindowController_()) player->TryToClose();
  for (const auto& document : application->Documents()) application->RemoveDocument(document);
}

// The player window of a document.
inline std::shared_ptr<Zell::DWindowBase> PlayerWindow(const std::shared_ptr<SDocument>& document) {
  auto player = document ? document->mainWindowController_() : nullptr;
  return player ? player->Window() : nullptr;
}

// Activates the document's player window, as a click on it does, and waits until the application
// has made the document frontmost.
inline bool BringForward(const std::shared_ptr<SDocument>& document) {
  auto window = std::dynamic_pointer_cast<Zell::DWindow>(PlayerWindow(document));
  if (!window) return false;
  QApplication::processEvents();
  window->Activate();
  return WaitFor([&] { return Zell::DApp()->frontmostDocument_() == document; });
}

// An inspector loaded from the real template and shown, so that its views have loaded.
inline std::shared_ptr<SInspectorController> ShownInspector() {
  auto inspector = Zell::DCreate<SInspectorController>();
  inspector->LoadWindow();
  EXPECT_NE(inspector->Window(), nullptr);
  inspector->ShowWindow();
  return inspector;
}

// Every view the controller finds by name or is handed, with the labels, the toggle and the
// metadata table; the text's own views follow in the body.
inline std::string NamedViewsTemplate(const std::string& leaveOut = {}) {
  static const std::vector<std::string> kPlainViews = {"VideoMetaDataHeader",
                                                       "ColorSpaceDisplayInspect",
                                                       "ColorSpacePopupEdit",
                                                       "SubtitleLanguageInspect",
                                                       "SubtitleLanguageEdit",
                                                       "ContainerTypeDisplay",
                                                       "ContainerTypePopup",
                                                       "ContainerMetadataAddButton",
                                                       "ContainerMetadataRemoveButton",
                                                       "TrimContainer",
                                                       "AudioTabHeaderEditOptions",
                                                       "AddAudioTrackButton",
                                                       "StaticProgramString",
                                                       "SamplerateDisplayInspect",
                                                       "SampleratePopupEdit",
                                                       "AudioTrackLanguageInspect",
                                                       "AudioTrackLanguageEdit",
                                                       "NoAudioArea",
                                                       "AudioTabInfo",
                                                       "FileInfoEndSpacer",
                                                       "VideoInfoEndSpacer",
                                                       "NoSubtitleArea",
                                                       "SubtitleTable",
                                                       "TrimPlusButton"};
  std::string text = "<Window><View Layout=\"Vertical\">";
  for (const auto& name : kPlainViews)
    if (name != leaveOut) text += "<View Name=\"" + name + "\"/>";
  const auto add = [&](const std::string& name, const std::string& element) {
    if (name != leaveOut) text += element;
  };
  add("EditModeToggle", R"(<Button Name="EditModeToggle" Self="{EditModeToggle}" Style="Toggle" Title="Mode"/>)");
  add("SwitchButtonInspectLabel",
      R"(<StaticText Name="SwitchButtonInspectLabel" Self="{SwitchButtonInspectLabel}" Text="Inspect"/>)");
  add("SwitchButtonEditLabel",
      R"(<StaticText Name="SwitchButtonEditLabel" Self="{SwitchButtonEditLabel}" Text="Edit"/>)");
  add("FileTabSubtitleOwner", R"(<View Name="FileTabSubtitleOwner" Self="{FileTabSubtitleOwner}"/>)");
  add("VideoMetadataOwner", R"(<View Name="VideoMetadataOwner" Self="{VideoMetadataOwner}"/>)");
  add("AssetDirectoryControl",
      R"(<PathControl Name="AssetDirectoryControl" Self="{AssetDirectoryControl}" Path="{Presentation.Asset.Path}"/>)");
  add("AssetDirectoryPopup", R"(<Popup Name="AssetDirectoryPopup"/>)");
  for (const char* name : {"VideoTabHeaderTitle", "VideoTranscodeFormat", "VideoPassthruFormat", "AudioTabHeaderTitle"})
    add(name, std::string("<StaticText Name=\"") + name + "\" Self=\"{" + name + "}\" Text=\"" + name + "\"/>");
  for (const char* name : {"VideoModePopup", "AudioModePopup", "ProgramPopup", "ProResPopup", "AspectRatioPopup"})
    add(name, std::string("<Popup Name=\"") + name + "\" Self=\"{" + name + "}\"/>");
  for (const char* name : {"VideoCompressorDisclosure", "AudioFormatDisclosureButton"})
    add(name, std::string("<Disclosure Name=\"") + name + "\" Self=\"{" + name + "}\"/>");
  add("FileTabMetadataTable", R"(<TableView Name="FileTabMetadataTable"><Column Title="Key"/></TableView>)");
  text += "</View></Window>";
  return text;
}

// An inspector whose window is read from the text and attached at once (no platform window), so
// that its views have loaded when this returns.
inline std::shared_ptr<SInspectorController> AttachedInspector(const std::string& text) {
  auto inspector = Zell::DCreate<SInspectorController>();
  auto window = Zell::DCreate<StandInWindow>();
  window->Deserialize(Zell::DXml::Create(text)->ChildByIndex(0));
  inspector->SetWindow(window);
  return inspector;
}

}  // namespace tavrel::test
