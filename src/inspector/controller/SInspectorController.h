#pragma once
// The inspector window's controller: one window that shows and edits the frontmost document in five
// tabs (container, video, audio, subtitles, time) and two modes, the document's own inspect and
// edit modes. It copies no model data: it follows the frontmost document's player, the document and
// its presentation, and the window's views bind to key paths under them. It shows the inspect or
// edit variant of every tab whenever a mode changes, answers the window's commands (then the
// player's and the document's), and remembers the tab shown in the preferences. At most one exists;
// the application controller holds it in its "Inspector". UI thread only.
//
// The controller is built in parts, one file each: the window and the following of the document
// (SInspectorController.cpp), the mode changes (Modes), the command table (Commands), the preset
// menus (Presets), and the reactions and commands of each tab (Container, Video, Audio, Time).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controller/DWindowController.h"
#include "core/properties/DPropertyObjectT.h"
#include "core/properties/DPropertyT.h"
#include "core/properties/DPropertyVectorT.h"
#include "core/util/DDataController.h"
#include "core/values/DColor.h"
#include "core/values/DSize.h"
#include "media/presentation/SPresentation.h"
#include "media/time/MoxTimeCode.h"
#include "mox/base/FourCC.h"
#include "playback/PlayerController.h"
#include "views/controls/DButton.h"
#include "views/controls/DDisclosure.h"
#include "views/controls/DPathControl.h"
#include "views/controls/DPopup.h"
#include "views/controls/DStaticText.h"
#include "views/controls/DTextField.h"
#include "views/view/DBaseView.h"

class MoxAsset;
class MoxAudioChannel;
class MoxAudioTrack;
class MoxChannelSource;
class MoxMetadata;
class MoxTimeCode;
class MoxVideoTrack;
class SChapter;
class SDocument;

namespace Zell {
class DDialogController;
class DWindow;
}  // namespace Zell

namespace Tavrel {
class KeyTracker;
}  // namespace Tavrel

class SInspectorController : public Zell::DWindowController {
 public:
  // The tabs, as "SelectedTab" and the preference "InspectorTab" hold them. The preference is 0
  // until a tab was first chosen; 0 names no tab.
  enum class TabType : std::uint32_t {
    Container = Quillmarsh::Mox::FourCC("cont"),
    Video = Quillmarsh::Mox::FourCC("vide"),
    Audio = Quillmarsh::Mox::FourCC("audi"),
    Subtitles = Quillmarsh::Mox::FourCC("subt"),
    Time = Quillmarsh::Mox::FourCC("time"),
  };
  // How the resize fields follow each other: freely, holding the ratio chosen in the second
  // pop-up, or taking the frame size chosen there.
  enum class ResizeConstraints : int { Free = 1, AspectRatio = 2, FrameSize = 3 };

  static constexpr const char* kTemplateName = "Inspector";
  static constexpr const char* kInspectorTabPreference = "InspectorTab";
  // The document's "EditMode".
  static constexpr std::uint32_t kInspectMode = Quillmarsh::Mox::FourCC("insp");
  static constexpr std::uint32_t kEditMode = Quillmarsh::Mox::FourCC("edit");
  static constexpr std::uint32_t kPassthrough = Quillmarsh::Mox::FourCC("pass");
  // The colours of the mode labels: the mode shown, and the other.
  static constexpr Zell::DColor kHighlightColor{0.18, 0.58, 0.95, 1.0};
  static constexpr Zell::DColor kDimColor{0.35, 0.35, 0.35, 1.0};

  // --- Property keys, in declaration order ---
  static constexpr const char* kPresentation = "Presentation";
  static constexpr const char* kPlayer = "Player";
  static constexpr const char* kSelectedTab = "SelectedTab";
  static constexpr const char* kEditModeToggle = "EditModeToggle";
  static constexpr const char* kSwitchButtonInspectLabel = "SwitchButtonInspectLabel";
  static constexpr const char* kSwitchButtonEditLabel = "SwitchButtonEditLabel";
  static constexpr const char* kFileTabSubtitleOwner = "FileTabSubtitleOwner";
  static constexpr const char* kVideoMetadataOwner = "VideoMetadataOwner";
  static constexpr const char* kAssetDirectoryControl = "AssetDirectoryControl";
  static constexpr const char* kVideoTabHeaderTitle = "VideoTabHeaderTitle";
  static constexpr const char* kVideoModePopup = "VideoModePopup";
  static constexpr const char* kVideoTranscodeFormat = "VideoTranscodeFormat";
  static constexpr const char* kVideoPassthruFormat = "VideoPassthruFormat";
  static constexpr const char* kProResPopup = "ProResPopup";
  static constexpr const char* kVideoCompressorDisclosure = "VideoCompressorDisclosure";
  static constexpr const char* kAspectRatioPopup = "AspectRatioPopup";
  static constexpr const char* kVideoInspectActive = "VideoInspectActive";
  static constexpr const char* kVideoTranscodeActive = "VideoTranscodeActive";
  static constexpr const char* kVideoPassthruActive = "VideoPassthruActive";
  static constexpr const char* kDeinterlacingFrameRate = "DeinterlacingFrameRate";
  static constexpr const char* kDeinterlacingOnOff = "DeinterlacingOnOff";
  static constexpr const char* kDeinterlacingPopup = "DeinterlacingPopup";
  static constexpr const char* kResizeConstraint = "ResizeConstraint";
  static constexpr const char* kResizeOtherRatio = "ResizeOtherRatio";
  static constexpr const char* kPixelAspectRatioType = "PixelAspectRatioType";
  static constexpr const char* kAudioTabHeaderTitle = "AudioTabHeaderTitle";
  static constexpr const char* kAudioModePopup = "AudioModePopup";
  static constexpr const char* kProgramPopup = "ProgramPopup";
  static constexpr const char* kChannelSourcesChangable = "ChannelSourcesChangable";
  static constexpr const char* kChannelSourcesLocked = "ChannelSourcesLocked";
  static constexpr const char* kTrimController = "TrimController";
  static constexpr const char* kTrimDuration = "TrimDuration";
  static constexpr const char* kTrimInTimeCode = "TrimInTimeCode";
  static constexpr const char* kTrimOutTimeCode = "TrimOutTimeCode";
  static constexpr const char* kEditModeActive = "EditModeActive";
  static constexpr const char* kAvailableLanguages = "AvailableLanguages";
  // "PixelAspectRatioType" that lists pixel aspect ratios; any other lists display ratios.
  static constexpr const char* kPixelAspectRatios = "par";

  // --- Views of the window found by name ---
  static constexpr const char* kAssetDirectoryPopup = "AssetDirectoryPopup";
  static constexpr const char* kFileInfoEndSpacer = "FileInfoEndSpacer";
  static constexpr const char* kVideoInfoEndSpacer = "VideoInfoEndSpacer";
  static constexpr const char* kAudioFormatDisclosureButton = "AudioFormatDisclosureButton";
  static constexpr const char* kFileTabMetadataTable = "FileTabMetadataTable";
  static constexpr const char* kNoAudioArea = "NoAudioArea";
  static constexpr const char* kAudioTabInfo = "AudioTabInfo";
  static constexpr const char* kAddAudioTrackButton = "AddAudioTrackButton";

  // --- The drawings the inspector's templates name ---
  static constexpr const char* kRoundedBackgroundDrawing = "RoundedBackground";
  static constexpr const char* kDisclosureBackgroundDrawing = "DisclosureBackgroundDrawing";
  static constexpr const char* kDisclosureArrowDrawing = "DisclosureArrowDrawing";

  // --- The command table, in registration order ---
  static constexpr const char* kShowInFilesystemCommand = "cmd_show_in_filesystem";
  static constexpr const char* kCopyUrlToClipboardCommand = "cmd_copy_url_to_clipboard";
  static constexpr const char* kPathControlShowInFilesystemCommand = "cmd_pathcontrol_show_in_filesystem";
  static constexpr const char* kRemoveSecondaryAudioCommand = "cmd_remove_secondary_audio";
  static constexpr const char* kShowSecondaryAudioInFilesystemCommand = "cmd_show_secondary_audio_in_filesystem";
  static constexpr const char* kCopySecondaryAudioUrlCommand = "cmd_copy_secondary_audio_url_to_clipboard";
  static constexpr const char* kRemoveSecondarySubtitleCommand = "cmd_remove_secondary_subtitle";
  static constexpr const char* kShowSecondarySubtitleInFilesystemCommand = "cmd_show_secondary_subtitle_in_filesystem";
  static constexpr const char* kCopySecondarySubtitleUrlCommand = "cmd_copy_secondary_subtitle_url_to_clipboard";
  static constexpr const char* kCloseCommand = "cmd_close";
  static constexpr const char* kShowXmlMetadataCommand = "cmd_show_xml_filetabmetadata";
  static constexpr const char* kShowHtmlMetadataCommand = "cmd_show_html_filetabmetadata";
  static constexpr const char* kShowUrlMetadataCommand = "cmd_show_url_filetabmetadata";
  static constexpr const char* kVideoRevertCommand = "cmd_video_revert";
  static constexpr const char* kAddAudioTrackCommand = "cmd_add_audio_track";
  static constexpr const char* kRemoveAudioTrackCommand = "cmd_remove_audio_track";
  static constexpr const char* kAudioRevertCommand = "cmd_audio_tab_revert";
  static constexpr const char* kAudioMoveUpCommand = "cmd_audio_tab_move_up";
  static constexpr const char* kAudioMoveDownCommand = "cmd_audio_tab_move_down";
  static constexpr const char* kAudioJoinCommand = "cmd_audio_tab_join";
  static constexpr const char* kAudioSplitCommand = "cmd_audio_tab_split";
  static constexpr const char* kAddTrimCommand = "cmd_add_trim";
  static constexpr const char* kRemoveTrimCommand = "cmd_remove_trim";
  static constexpr const char* kGoTrimInCommand = "cmd_go_trim_in";
  static constexpr const char* kGoTrimOutCommand = "cmd_go_trim_out";
  static constexpr const char* kAddContainerMetadataCommand = "cmd_add_container_metadata";
  static constexpr const char* kRemoveContainerMetadataCommand = "cmd_remove_container_metadata";
  static constexpr const char* kAddChapterCommand = "cmd_add_chapter";
  static constexpr const char* kRemoveChapterCommand = "cmd_remove_chapter";
  static constexpr const char* kGoChapterCommand = "cmd_go_chapter";

  SInspectorController();
  ~SInspectorController() override;

  // Each calls the base first, then reacts to its own keys.
  void WillChangeProperty(const Zell::DProperty& property) override;
  void DidChangeProperty(const Zell::DProperty& property) override;
  // The inspector's own commands, then those of the document's player, then the document's.
  std::shared_ptr<Zell::DCommand> FindCommand(std::string name) override;
  // The drawings, the window from its template with its placement, F11 on its key tracker, and the
  // following of the frontmost document. Without the template there is no window.
  void LoadWindow() override;
  // Wires the controller once: the command table, the document, the tabs' bindings and the
  // observers, the ProRes menu, and last the tab shown when the inspector was last used.
  void ViewsLoaded() override;

  // --- Queries: each reads the current properties and changes nothing ---
  std::shared_ptr<SDocument> CurrentDocument() const;
  std::shared_ptr<MoxAsset> PresentationAsset() const;
  std::shared_ptr<MoxVideoTrack> PresentationVideoTrack() const;
  // True with a document whose "EditMode" is not 'insp'.
  bool IsEditMode() const;
  bool IsVideoPassthrough() const;
  bool IsAudioPassthrough() const;

  // Applies the modes to the window's tab variants and to the read-only flags.
  void ShowVideoMetadata(bool show);
  void UpdateEditModeControls();
  // The window's placement when it first loads: its top right corner at the top right of the usable
  // area of its screen, its size kept. Nothing without a screen.
  static void PlaceWindow(const std::shared_ptr<Zell::DWindow>& window);
  // The three drawings of the inspector's templates, by name; a name registered before is replaced.
  static void RegisterDrawings();
  // The commands the inspector registered, in registration order.
  const std::vector<std::string>& RegisteredCommands() const { return registeredCommands_; }
  std::shared_ptr<Tavrel::KeyTracker> KeyTracker() const { return keyTracker_; }

  // --- Presets of the video tab's pop-up menus ---
  static void FrameSizePresets(Zell::DObjectVector& list);
  static void AspectRatioPresets(Zell::DObjectVector& list);
  static std::vector<Zell::DSize> PixelAspectRatioPresets();
  // The aspect-ratio pop-up's entries for the current "PixelAspectRatioType", with a disabled
  // "Other" entry for a ratio that is not 0; nothing without the pop-up or a video track.
  void BuildRatioMenu(double ratio);
  // The ProRes flavours in "ProResPopup", when there is one.
  void ProResFormats();

  // --- The tabs' wiring and reactions ---
  // Container tab.
  void UpdateNoAudioArea();
  // The first item of the metadata table's arranged objects whose "PropertyType" is the code.
  std::shared_ptr<MoxMetadata> FindMetadataItemOfType(std::uint32_t code);
  // Whether the first selected item of the metadata table has the type.
  bool IsSelectedMetadataOfType(std::uint32_t code);
  void RemoveSecondaryAudio();
  void ShowSecondaryAudioInFilesystem();
  void CopySecondaryAudioUrlsToClipboard();
  void RemoveSecondarySubtitles();
  void ShowSecondarySubtitlesInFilesystem();
  void CopySecondarySubtitleUrlsToClipboard();
  void ShowXmlMetadata();
  void ShowHtmlMetadata();
  void ShowUrlMetadata();
  void AddContainerMetadata();
  void RemoveContainerMetadata();
  // Writes the item's "Value" into the metadata file of the name and opens it; false when the file
  // could not be written.
  bool OpenMetadataInBrowser(const std::shared_ptr<MoxMetadata>& item, const std::string& fileName);
  // The first selected item of the metadata table, whatever its type; false without one.
  bool ShowSelectedMetadataItem(const std::string& fileName);
  // The first item of the type in the metadata table; false without one.
  bool ShowMetadataItemOfType(std::uint32_t code, const std::string& fileName);
  // A new add-metadata dialog over the window for the presentation; without a presentation or a
  // window the dialog controller is made and nothing shows.
  void ShowAddMetadataDialog();
  // "Add_Button" appends the dialog's selection to the asset's metadata; any other button nothing.
  void AddMetadataDialogEnded(const std::string& button);
  std::shared_ptr<Zell::DDialogController> AddMetadataDialog() const { return addMetadataDialog_; }
  // Video tab.
  void BindDeinterlacing();
  void BindCrop();
  void BindResize();
  void BindCleanAperture();
  void RevertVideo();
  // The aspect-ratio pop-up's selection follows the track's pixel aspect ratio, and the user's
  // choice goes back to the track.
  void UpdateAspectRatioSelection();
  void ApplyAspectRatioSelection();
  // The second resize pop-up for the constraint: hidden, or filled with "Current" and the presets
  // and set to the cropped size's ratio; the static or the editable size shown.
  void UpdateResizeDynamicSize();
  // Shown for interlaced video while transcoding, else hidden and closed.
  void UpdateDeinterlaceDisclosure();
  // Audio tab.
  void RegisterAudioTabCommands();
  void UpdateAudioDetails();
  void AddAudioTrack();
  void RemoveAudioTracks();
  void RevertAudio();
  void MoveAudioTracks(int direction);
  void JoinAudioTracks();
  void SplitAudioTracks();
  // The audio tab's track and channel rows, and the rules of one track in edit mode.
  void BuildTrackChannelItems();
  void ApplyAudioTrackRules(const std::shared_ptr<MoxAudioTrack>& track);
  void UpdateChannelDisplay();
  void UpdateSelectedTrackChannels();
  // Replaces the track in the working list by one track per channel, at its place.
  void SplitAudioTrack(std::vector<std::shared_ptr<MoxAudioTrack>>& tracks,
                       const std::shared_ptr<MoxAudioTrack>& track);
  // Appends every channel of every audio track of the asset to the track, each fed by its channel.
  static void AppendAssetChannels(const std::shared_ptr<MoxAudioTrack>& track, const std::shared_ptr<MoxAsset>& asset);
  // The PCM pop-ups show the selected tracks' sample format, and a choice in them is written back.
  void UpdateLPCMPopups();
  void ApplyLPCMPopups();
  // The channel mapping: a pick in either display, the display that fits the selection, the source
  // of a pick, and the file's channel of a label.
  void ApplySingleSources();
  void ApplyMixSources();
  void ChooseChannelDisplay();
  std::shared_ptr<MoxChannelSource> FindChannelSourceByUniqueID(const std::string& id);
  static std::shared_ptr<MoxAudioChannel> FindAssetChannelWithLabel(const std::shared_ptr<MoxAsset>& asset, int label);
  std::shared_ptr<MoxAudioChannel> FindFileChannelWithLabel(int label);
  // The output channels of a mix program from the track's picks, through the program's matrix.
  static void RebuildMixChannels(const std::shared_ptr<MoxAudioTrack>& track);
  // Subtitle and time tabs.
  void FillAvailableLanguages();
  void UpdateSubtitleArea();
  void RegisterTrimCommands();
  void RegisterChapterCommands();
  void AddTrim();
  void RemoveTrim();
  void GoToTrimIn();
  void GoToTrimOut();
  void AddChapter();
  void RemoveChapters();
  void GoToChapter(const std::shared_ptr<Zell::DObject>& chapter);
  // "TrimDuration" from the presentation's trim points.
  void UpdateTrimDuration();
  // A frame image of the in point for the presentation's "TrimImage".
  void RequestTrimImage();
  static void SetChapterTimeCodeBase(const std::shared_ptr<SChapter>& chapter,
                                     const std::shared_ptr<MoxTimeCode>& timeCode);

  // --- Properties, in this order ---
  Zell::DPropertyObjectT<SPresentation> presentation_{this, kPresentation};
  Zell::DPropertyObjectT<PlayerController> player_{this, kPlayer};
  Zell::DPropertyFourEnumT<TabType> selectedTab_{this, kSelectedTab, TabType::Container};
  // The views the window's template hands over ("Self"); each may stay empty.
  Zell::DPropertyObjectT<Zell::DButton> editModeToggle_{this, kEditModeToggle};
  Zell::DPropertyObjectT<Zell::DStaticText> switchButtonInspectLabel_{this, kSwitchButtonInspectLabel};
  Zell::DPropertyObjectT<Zell::DStaticText> switchButtonEditLabel_{this, kSwitchButtonEditLabel};
  Zell::DPropertyObjectT<Zell::DBaseView> fileTabSubtitleOwner_{this, kFileTabSubtitleOwner};
  Zell::DPropertyObjectT<Zell::DBaseView> videoMetadataOwner_{this, kVideoMetadataOwner};
  Zell::DPropertyObjectT<Zell::DPathControl> assetDirectoryControl_{this, kAssetDirectoryControl};
  Zell::DPropertyObjectT<Zell::DStaticText> videoTabHeaderTitle_{this, kVideoTabHeaderTitle};
  Zell::DPropertyObjectT<Zell::DPopup> videoModePopup_{this, kVideoModePopup};
  Zell::DPropertyObjectT<Zell::DStaticText> videoTranscodeFormat_{this, kVideoTranscodeFormat};
  Zell::DPropertyObjectT<Zell::DStaticText> videoPassthruFormat_{this, kVideoPassthruFormat};
  Zell::DPropertyObjectT<Zell::DPopup> proResPopup_{this, kProResPopup};
  Zell::DPropertyObjectT<Zell::DDisclosure> videoCompressorDisclosure_{this, kVideoCompressorDisclosure};
  Zell::DPropertyObjectT<Zell::DPopup> aspectRatioPopup_{this, kAspectRatioPopup};
  // Written by the controller only.
  Zell::DPropertyT<bool> videoInspectActive_{this, Zell::DProperty::kReadOnly, kVideoInspectActive};
  Zell::DPropertyT<bool> videoTranscodeActive_{this, Zell::DProperty::kReadOnly, kVideoTranscodeActive};
  Zell::DPropertyT<bool> videoPassthruActive_{this, Zell::DProperty::kReadOnly, kVideoPassthruActive};
  Zell::DPropertyT<std::string> deinterlacingFrameRate_{this, kDeinterlacingFrameRate};
  Zell::DPropertyObjectT<Zell::DPopup> deinterlacingOnOff_{this, kDeinterlacingOnOff};
  Zell::DPropertyObjectT<Zell::DPopup> deinterlacingPopup_{this, kDeinterlacingPopup};
  Zell::DPropertyObjectT<Zell::DTextField> cropSizeWidth_{this, "CropSizeWidth"};
  Zell::DPropertyObjectT<Zell::DTextField> cropSizeHeight_{this, "CropSizeHeight"};
  Zell::DPropertyObjectT<Zell::DTextField> cropLeft_{this, "CropLeft"};
  Zell::DPropertyObjectT<Zell::DTextField> cropTop_{this, "CropTop"};
  Zell::DPropertyObjectT<Zell::DTextField> cropRight_{this, "CropRight"};
  Zell::DPropertyObjectT<Zell::DTextField> cropBottom_{this, "CropBottom"};
  Zell::DPropertyEnumT<ResizeConstraints> resizeConstraint_{this, kResizeConstraint, ResizeConstraints::Free};
  Zell::DPropertyT<Zell::DSize> resizeOtherRatio_{this, kResizeOtherRatio, Zell::DSize(16, 9)};
  Zell::DPropertyObjectT<Zell::DStaticText> resizedSize_{this, "ResizedSize"};
  Zell::DPropertyObjectT<Zell::DPopup> resizeSecondConstraintPopup_{this, "ResizeSecondConstraintPopup"};
  Zell::DPropertyObjectT<Zell::DTextField> resizeWidth_{this, "ResizeWidth"};
  Zell::DPropertyObjectT<Zell::DTextField> resizeHeight_{this, "ResizeHeight"};
  Zell::DPropertyObjectT<Zell::DStaticText> resizeStaticSize_{this, "ResizeStaticSize"};
  Zell::DPropertyObjectT<Zell::DTextField> clapSizeWidth_{this, "ClapSizeWidth"};
  Zell::DPropertyObjectT<Zell::DTextField> clapSizeHeight_{this, "ClapSizeHeight"};
  Zell::DPropertyObjectT<Zell::DTextField> clapLeft_{this, "ClapLeft"};
  Zell::DPropertyObjectT<Zell::DTextField> clapTop_{this, "ClapTop"};
  Zell::DPropertyObjectT<Zell::DTextField> clapRight_{this, "ClapRight"};
  Zell::DPropertyObjectT<Zell::DTextField> clapBottom_{this, "ClapBottom"};
  Zell::DPropertyT<std::string> pixelAspectRatioType_{this, kPixelAspectRatioType, std::string(kPixelAspectRatios)};
  Zell::DPropertyObjectT<Zell::DStaticText> audioTabHeaderTitle_{this, kAudioTabHeaderTitle};
  Zell::DPropertyObjectT<Zell::DPopup> audioModePopup_{this, kAudioModePopup};
  Zell::DPropertyObjectT<Zell::DPopup> programPopup_{this, kProgramPopup};
  Zell::DPropertyVectorT<Zell::DObject> channelSourceContent_{this, "ChannelSourceContent"};
  // Edit mode with the audio not passed through; "ChannelSourcesLocked" is its negation.
  Zell::DPropertyT<bool> channelSourcesChangable_{this, kChannelSourcesChangable};
  Zell::DPropertyT<bool> channelSourcesLocked_{this, kChannelSourcesLocked};
  Zell::DPropertyVectorT<Zell::DObject> channelLabelContent_{this, "ChannelLabelContent"};
  Zell::DPropertyObjectT<Zell::DDataController> mixedChannelController_{this, "MixedChannelController"};
  Zell::DPropertyObjectT<Zell::DPopup> lpcmFormatPopup_{this, "LPCM_FormatPopup"};
  Zell::DPropertyObjectT<Zell::DPopup> lpcmEndianPopup_{this, "LPCM_EndianPopup"};
  Zell::DPropertyObjectT<Zell::DDataController> trimController_{this, kTrimController};
  // Ticks: "TrimOut" less "TrimIn" of the presentation.
  Zell::DPropertyT<std::int64_t> trimDuration_{this, kTrimDuration};
  // The trim points as time codes of the video's frames counted from the first, for the trim row's
  // time code fields: a new object from each field's edit sets the point, and each point's change
  // makes a new one.
  Zell::DPropertyObjectT<MoxTimeCode> trimInTimeCode_{this, kTrimInTimeCode};
  Zell::DPropertyObjectT<MoxTimeCode> trimOutTimeCode_{this, kTrimOutTimeCode};
  // The time code of the video's first frame, shown in the container and video tabs; empty without
  // a video track.
  Zell::DPropertyObjectT<MoxTimeCode> videoStartTimeCode_{this, "VideoStartTimeCode"};
  // Edit mode: the editors of what the export honours replace their texts.
  Zell::DPropertyT<bool> editModeActive_{this, Zell::DProperty::kReadOnly, kEditModeActive};
  Zell::DPropertyVectorT<Zell::DObject> availableLanguages_{this, kAvailableLanguages};

 private:
  // "Player" := the frontmost document's player; empty when that is no product document.
  void FrontmostDocumentChanged();
  // The observers of the loaded views, in their order, with "Presentation" set among them.
  void AddObservers();
  // Runs the reaction after every change of the key path, and now when asked.
  void Observe(const std::string& keyPath, void (SInspectorController::*reaction)(), bool now = false);
  // The same for a property or action of a view the controller holds; nothing without the view.
  using Zell::DWindowController::ObserveView;
  void ObserveView(const std::shared_ptr<Zell::DObject>& view, const std::string& key,
                   void (SInspectorController::*reaction)());
  // The window's title and location pop-up for the new presentation, then its tabs.
  void PresentationChanged();
  // The current document's "EditMode" := the mode; nothing without a document.
  void SetDocumentEditMode(std::uint32_t mode);
  void EditModeToggleChanged();
  void InspectLabelClicked();
  void EditLabelClicked();
  void FileTabSubtitleOwnerVisibilityChanged();
  void VideoMetadataOwnerVisibilityChanged();
  void AssetDirectoryClicked();
  // Reveals the "ClickPath" of a path control, the level the user chose; nothing for none.
  static void RevealClickPath(const std::shared_ptr<Zell::DObject>& control);
  void DocumentPresentationChanged();
  void PixelAspectRatioTypeChanged();
  // A read-only flag written by the controller.
  void SetFlag(Zell::DPropertyT<bool>& flag, bool value);
  // Closes the window's disclosure of the name when it is open and should close.
  void CloseDisclosure(const std::string& name, bool close);
  void ColorModeLabels(bool editMode);

  // --- The command table (SInspectorControllerCommands.cpp) ---
  // Rows 1 to 10: the file, its secondary files and the window.
  void RegisterContainerCommands();
  // The metadata display commands and the video revert.
  void RegisterMetadataDisplayCommands();
  // One registration, the enable test first; each call records the name once.
  void Register(const std::string& name, Zell::DCommand::Action action, Zell::DCommand::CanExecuteTest test = {});
  void RegisterWithSender(const std::string& name, Zell::DCommand::ObjectAction action);
  void RecordCommand(const std::string& name);
  // A command action that runs the member function while the controller exists.
  Zell::DCommand::Action Run(void (SInspectorController::*action)());
  void ShowAssetInFilesystem();
  void CopyAssetUrlToClipboard();
  // The presentation's "AudioTrackController"; empty without one.
  std::shared_ptr<Zell::DDataController> AudioTrackController() const;
  // The first selected audio track's place among the presentation's tracks: -1 without one.
  int FirstSelectedAudioTrackIndex() const;
  size_t SelectedAudioTrackCount() const;
  size_t AudioTrackCount() const;
  // The metadata table's content: its data controller; empty without the table.
  std::shared_ptr<Zell::DDataController> MetadataTableContent();
  // The metadata display file of the suffix: the application's identifier followed by it.
  static std::string MetadataFileName(const char* suffix);
  // "TrimController" and the observers of the trim row and points.
  void WatchTrim();
  void TrimCountChanged();
  // True while the presentation has an in or an out point.
  bool PresentationHasTrim() const;
  // The trim row once the presentation has a trim; with another presentation, the row of its trim.
  void ShowTrimRowOfTrim();
  void ShowTrimRowOfPresentation();
  // The trim points into "TrimInTimeCode" and "TrimOutTimeCode", and a field's edit back into the
  // point; nothing without a video track to count frames in.
  void ShowTrimTimeCodes();
  void TrimTimeCodeEdited(bool in);
  std::shared_ptr<MoxTimeCode> FrameTimeCode(std::int64_t ticks) const;
  // The ticks of the frame a time code of FrameTimeCode names; false without a video track.
  bool TicksOfFrameTimeCode(const std::shared_ptr<MoxTimeCode>& code, std::int64_t& ticks) const;
  // Each chapter's "Time" observed: a chapter moved by its time code keeps the list in time order
  // and gets a new picture.
  void WatchChapterTimes();
  void ChapterTimeChanged(const std::shared_ptr<SChapter>& chapter);
  void SortChapters();

  // --- The video tab's reactions (SInspectorControllerVideo.cpp) ---
  void BindField(const std::shared_ptr<Zell::DTextField>& field, std::function<void()> reaction);
  void CropEdgeChanged(const std::shared_ptr<Zell::DTextField>& field, int edge);
  void CropWidthChanged();
  void CropHeightChanged();
  void UpdateCropFields();
  // The fields as the export writes the picture: the file's own size and no crop while the video is
  // passed through (the track's edits stay for a transcode); each leaves the chapters' pictures as
  // they are.
  bool ShowsFileGeometry() const;
  void ShowCropFields();
  void ShowResizeFields();
  void ShowVideoGeometry();
  void ClapEdgeChanged(const std::shared_ptr<Zell::DTextField>& field, int edge);
  void ClapWidthChanged();
  void ClapHeightChanged();
  void UpdateClapFields();
  void UpdateResizeFields();
  void ResizeFieldChanged(bool width);
  void ResizeSecondConstraintChanged();
  void FieldOrderChanged();
  void DeinterlacingOnOffChanged();
  void DeinterlacingModeChanged();
  void UpdateDeinterlacingPopup();
  void UpdateDeinterlacingFrameRate();
  // Runs the refresh from the main loop, once the change under way is over.
  void RefreshAfterEdit(void (SInspectorController::*refresh)());
  // --- The audio tab's wiring (SInspectorControllerAudio.cpp) ---
  void FillChannelLabelContent();
  void AddAudioTabObservers();
  void ChannelLabelChanged();
  void NotifyAudioLayoutChanged();

  std::weak_ptr<SInspectorController> weakSelf_;
  // The chapters whose "Time" is observed now.
  std::vector<std::weak_ptr<SChapter>> watchedChapters_;
  // True while the controller itself writes the trim time codes or points.
  bool showingTrimTimeCodes_ = false;
  bool sortPending_ = false;
  std::vector<std::string> registeredCommands_;
  // Raised while the audio format observers update the format pop-ups themselves.
  std::int32_t audioFormatUpdateDepth_ = 0;
  std::shared_ptr<Zell::DDialogController> addMetadataDialog_;
  std::shared_ptr<Tavrel::KeyTracker> keyTracker_;
  // Set while the video tab writes its numeric fields itself, so that their observers write nothing
  // back.
  bool fillingVideoFields_ = false;
  // The frame rate the deinterlacing pop-up was last filled for.
  double deinterlacingPopupRate_ = 0.0;
  // Set while the mix source display gets its new rows, whose fallback sources are no picks.
  bool buildingMixRows_ = false;
  // Set while the controller shows the mode on the toggle, so that the toggle's observer does not
  // write it back: a mode other than 'edit' and 'insp' shows as inspect and must stay what it is.
  bool showingEditMode_ = false;
  // The channels of tracks the user mapped, set aside while their audio is passed through.
  struct KeptChannelMapping {
    std::weak_ptr<MoxAudioTrack> track;
    std::vector<std::shared_ptr<MoxAudioChannel>> channels;
  };
  std::vector<KeptChannelMapping> keptChannelMappings_;
};
