// The inspector's command table, registered once when its views have loaded. Each action and enable
// test holds the controller weakly and reads its current properties when it runs. The actions of
// the file's location and of the window act here; the others are the tabs' operations.

#include <algorithm>
#include <functional>

#include "app/workspace/DWorkspace.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxAsset.h"
#include "media/asset/MoxMetadata.h"

namespace {

// Binds command names to the controller's operations, one registering method per group, and holds
// the track queries on which the audio enable tests rest. Commands go through Register, or through
// RegisterWithSender when the action needs the object that sent it; both end in RecordCommand,
// which keeps the list of names. Run and Guarded copy weakSelf_ into their closures at
// registration, so it has to be set before any group is registered.
constexpr std::uint32_t kXmlType = static_cast<std::uint32_t>(MoxMetadata::PropertyTypeEnum::Xml);
constexpr std::uint32_t kHtmlType = static_cast<std::uint32_t>(MoxMetadata::PropertyTypeEnum::Html);
constexpr std::uint32_t kUrlType = static_cast<std::uint32_t>(MoxMetadata::PropertyTypeEnum::Url);

// An enable test that is false once the controller has gone.
Zell::DCommand::CanExecuteTest Guarded(std::weak_ptr<SInspectorController> weak,
                                       std::function<bool(SInspectorController&)> test) {
  // The locked pointer is held until the test returns, so the controller cannot be destroyed
  // halfway through it.
  return [weak = std::move(weak), test = std::move(test)] {
    auto self = weak.lock();
    return self && test(*self);
  };
}

}  // namespace

// The test is optional, and for a command without one SetCanExecute is not called. A given test is
// set before the action, so the action is not in place without it.
void SInspectorController::Register(const std::string& name, Zell::DCommand::Action action,
                                    Zell::DCommand::CanExecuteTest test) {
  if (test) SetCanExecute(name, std::move(test));
  SetAction(name, std::move(action));
  RecordCommand(name);
}

// For actions that need the sending object, such as a path control or a chapter. They take no
// enable test here.
void SInspectorController::RegisterWithSender(const std::string& name, Zell::DCommand::ObjectAction action) {
  CommandGroup()->SetObjectAction(name, std::move(action));
  RecordCommand(name);
}

// Registering a name a second time does not list it twice, so the list can be walked with one step
// per command.
void SInspectorController::RecordCommand(const std::string& name) {
  if (std::find(registeredCommands_.begin(), registeredCommands_.end(), name) == registeredCommands_.end())
    registeredCommands_.push_back(name);
}

// Wraps a method without arguments as an action that does nothing once the controller has gone.
// The outer parentheses around the member access are required, because a call binds more tightly
// than the .* operator.
Zell::DCommand::Action SInspectorController::Run(void (SInspectorController::*action)()) {
  return [weak = weakSelf_, action] {
    if (auto self = weak.lock()) ((*self).*action)();
  };
}

// --- Rows 1 to 14 ---

void SInspectorController::RegisterContainerCommands() {
  Register(kShowInFilesystemCommand, Run(&SInspectorController::ShowAssetInFilesystem));
  Register(kCopyUrlToClipboardCommand, Run(&SInspectorController::CopyAssetUrlToClipboard));
  // Passed directly, without a weak pointer: the function is static and works only on the control
  // it receives.
  RegisterWithSender(kPathControlShowInFilesystemCommand, &SInspectorController::RevealClickPath);
  Register(kRemoveSecondaryAudioCommand, Run(&SInspectorController::RemoveSecondaryAudio));
  Register(kShowSecondaryAudioInFilesystemCommand, Run(&SInspectorController::ShowSecondaryAudioInFilesystem));
  Register(kCopySecondaryAudioUrlCommand, Run(&SInspectorController::CopySecondaryAudioUrlsToClipboard));
  Register(kRemoveSecondarySubtitleCommand, Run(&SInspectorController::RemoveSecondarySubtitles));
  Register(kShowSecondarySubtitleInFilesystemCommand, Run(&SInspectorController::ShowSecondarySubtitlesInFilesystem));
  Register(kCopySecondarySubtitleUrlCommand, Run(&SInspectorController::CopySecondarySubtitleUrlsToClipboard));
  // Only hides: the controller and its state stay for the next show.
  Register(kCloseCommand, Run(&SInspectorController::HideWindow));
}

// The XML and HTML commands are enabled when the table holds such an item anywhere, because their
// actions can fall back to an unselected one. The URL action works only on the selection, so its
// test looks at the selected item.
void SInspectorController::RegisterMetadataDisplayCommands() {
  Register(
      kShowXmlMetadataCommand, Run(&SInspectorController::ShowXmlMetadata),
      Guarded(weakSelf_, [](SInspectorController& self) { return self.FindMetadataItemOfType(kXmlType) != nullptr; }));
  Register(
      kShowHtmlMetadataCommand, Run(&SInspectorController::ShowHtmlMetadata),
      Guarded(weakSelf_, [](SInspectorController& self) { return self.FindMetadataItemOfType(kHtmlType) != nullptr; }));
  Register(kShowUrlMetadataCommand, Run(&SInspectorController::ShowUrlMetadata),
           Guarded(weakSelf_, [](SInspectorController& self) { return self.IsSelectedMetadataOfType(kUrlType); }));
  Register(kVideoRevertCommand, Run(&SInspectorController::RevertVideo));
}

// Does nothing when there is no presentation asset; the command has no enable test to prevent such
// a call.
void SInspectorController::ShowAssetInFilesystem() {
  if (auto asset = PresentationAsset()) Zell::DWorkspace::ShowInFilesystem(asset->path());
}

void SInspectorController::CopyAssetUrlToClipboard() {
  if (auto asset = PresentationAsset()) Zell::DWorkspace::CopyPathToClipboard(asset->path());
}

// --- Rows 15 to 21 ---

void SInspectorController::RegisterAudioTabCommands() {
  FillChannelLabelContent();
  Register(kAddAudioTrackCommand, Run(&SInspectorController::AddAudioTrack));
  Register(kRemoveAudioTrackCommand, Run(&SInspectorController::RemoveAudioTracks));
  Register(kAudioRevertCommand, Run(&SInspectorController::RevertAudio));
  // Both an index of 0, already at the top, and -1, nothing selected, fail the test. With several
  // tracks selected the first one decides.
  Register(
      kAudioMoveUpCommand,
      [weak = weakSelf_] {
        if (auto self = weak.lock()) self->MoveAudioTracks(-1);
      },
      Guarded(weakSelf_, [](SInspectorController& self) { return self.FirstSelectedAudioTrackIndex() > 0; }));
  Register(
      kAudioMoveDownCommand,
      [weak = weakSelf_] {
        if (auto self = weak.lock()) self->MoveAudioTracks(1);
      },
      Guarded(weakSelf_, [](SInspectorController& self) {
        // The test for -1 has to come first: converted to size_t, -1 plus 1 wraps to 0 and would
        // enable the command with nothing selected. With three tracks, index 1 gives 2 < 3 and can
        // move down, while index 2 gives 3 < 3 and cannot.
        const int first = self.FirstSelectedAudioTrackIndex();
        return first >= 0 && static_cast<size_t>(first) + 1 < self.AudioTrackCount();
      }));
  // Joining needs at least two tracks, while splitting below needs just one. Passthrough disables
  // both.
  Register(kAudioJoinCommand, Run(&SInspectorController::JoinAudioTracks),
           Guarded(weakSelf_, [](SInspectorController& self) {
             return !self.IsAudioPassthrough() && self.SelectedAudioTrackCount() >= 2;
           }));
  Register(kAudioSplitCommand, Run(&SInspectorController::SplitAudioTracks),
           Guarded(weakSelf_, [](SInspectorController& self) {
             return !self.IsAudioPassthrough() && self.SelectedAudioTrackCount() >= 1;
           }));
  AddAudioTabObservers();
}

// Reads the current presentation on each call, so the result follows a change of document. Null
// without a presentation, which callers have to expect.
std::shared_ptr<Zell::DDataController> SInspectorController::AudioTrackController() const {
  auto presentation = presentation_();
  return presentation ? presentation->audioTrackController() : nullptr;
}

// The position is that in the arranged list, not in the selection. It is found by comparing
// pointers, and -1 covers both an empty selection and an object that is not in the arranged list.
int SInspectorController::FirstSelectedAudioTrackIndex() const {
  auto tracks = AudioTrackController();
  auto first = tracks ? tracks->SelectedObjectByIndex(0) : nullptr;
  if (!first) return -1;
  const auto arranged = tracks->arrangedObjects();
  const auto found = std::find(arranged.begin(), arranged.end(), first);
  return found == arranged.end() ? -1 : static_cast<int>(found - arranged.begin());
}

// A missing controller counts as 0, which makes the join and split tests false without a check of
// their own.
size_t SInspectorController::SelectedAudioTrackCount() const {
  auto tracks = AudioTrackController();
  return tracks ? tracks->selection().size() : 0;
}

// Counts the same arranged list that FirstSelectedAudioTrackIndex searches, so the move-down test
// can compare the two numbers.
size_t SInspectorController::AudioTrackCount() const {
  auto tracks = AudioTrackController();
  return tracks ? tracks->arrangedObjects().size() : 0;
}

// --- Rows 22 to 30 ---

void SInspectorController::RegisterTrimCommands() {
  WatchTrim();
  Register(kAddTrimCommand, Run(&SInspectorController::AddTrim));
  Register(kRemoveTrimCommand, Run(&SInspectorController::RemoveTrim));
  Register(kGoTrimInCommand, Run(&SInspectorController::GoToTrimIn));
  Register(kGoTrimOutCommand, Run(&SInspectorController::GoToTrimOut));
  Register(kAddContainerMetadataCommand, Run(&SInspectorController::AddContainerMetadata));
  Register(kRemoveContainerMetadataCommand, Run(&SInspectorController::RemoveContainerMetadata));
}

void SInspectorController::RegisterChapterCommands() {
  Observe("Document.Chapters", &SInspectorController::WatchChapterTimes, true);
  Register(kAddChapterCommand, Run(&SInspectorController::AddChapter));
  Register(kRemoveChapterCommand, Run(&SInspectorController::RemoveChapters));
  // Written out because Run only takes methods without arguments, and here the sender has to be
  // passed on to GoToChapter.
  RegisterWithSender(kGoChapterCommand, [weak = weakSelf_](std::shared_ptr<Zell::DObject> sender) {
    if (auto self = weak.lock()) self->GoToChapter(sender);
  });
}
