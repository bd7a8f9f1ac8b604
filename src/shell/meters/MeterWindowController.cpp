// The meter window's controller: loading the window, following the frontmost document and its
// presentation, the coalesced refresh, the window's size and place, the buttons under the mouse and
// the command lookup. The meters' layers are in MeterWindowControllerMeters.cpp.

#include "shell/meters/MeterWindowController.h"

#include <algorithm>
#include <utility>

#include "animation/core/SmartTransaction.h"
#include "animation/layer/Layer.h"
#include "animation/view/AnimView.h"
#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/resources/DAppResources.h"
#include "core/object/DChangeBatch.h"
#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "media/presentation/AudioChannelMatrix.h"
#include "media/presentation/SPresentation.h"
#include "views/images/DImage.h"
#include "views/images/DImageSet.h"
#include "playback/IPlayerKeyBindings.h"
#include "views/trackers/KeyTracker.h"
#include "views/trackers/MouseTracker.h"
#include "views/window/DWindow.h"

namespace {

// The observer keys for the document and for its presentation. Adding and removing go through the
// same constant, so a removal names exactly what was registered.
constexpr const char* kPresentationKey = "Presentation";
constexpr const char* kChannelMatrixKey = "ChannelMatrix";

// The "Up" (off) and "Down" (on) pictures of a set; a missing set leaves both empty.
void FetchButtonImages(const char* setName, std::shared_ptr<Zell::DImage>& off, std::shared_ptr<Zell::DImage>& on) {
  auto resources = Zell::DAppRes();
  auto set = resources ? Zell::DCast<Zell::DImageSet>(resources->FindImageSetByName(setName)) : nullptr;
  if (!set) return;
  off = set->ImageForState(Zell::DImageSet::kStateUp);
  on = set->ImageForState(Zell::DImageSet::kStateDown);
}

}  // namespace

MeterWindowController::MeterWindowController() = default;

MeterWindowController::~MeterWindowController() = default;

void MeterWindowController::LoadWindow() {
  // A second call ends here, before the trackers and observers below could be added twice. When
  // the template yields no window, nothing is stored and a later call tries again.
  if (Window()) return;
  auto window = Zell::DWindow::CreateFromTemplate(kTemplateName);
  if (!window) return;
  SetWindow(window);
  // The handlers below hold the controller weakly: it owns the window and the trackers, so a
  // strong pointer in them could keep it alive through its own members.
  std::weak_ptr<MeterWindowController> weak = As<MeterWindowController>();
  // Sizing runs before the load and placing after it, because the placement subtracts the window's
  // outer height and needs the final size.
  window->SetBeforeLoadHandler([weak](std::shared_ptr<Zell::DWindow>) {
    if (auto self = weak.lock()) self->ResizeWindowToMeters();
  });
  window->SetAfterLoadHandler([weak](std::shared_ptr<Zell::DWindow>) {
    if (auto self = weak.lock()) self->PlaceWindowOnScreen();
  });

  // The player's keys work here too, on the frontmost document's player; the application controller
  // binds them.
  keyTracker_ = Zell::DCreate<Tavrel::KeyTracker>();
  keyTracker_->AttachToWindow(window);
  if (auto bindings = Tavrel::IPlayerKeyBindings::Instance()) {
    const auto owner = As<Zell::DWindowController>();
    bindings->InstallFullScreenKey(keyTracker_, owner);
    bindings->InstallTransportKeys(keyTracker_, owner);
  }

  meterView_ = Zell::DCast<DesktopAnimation::AnimView>(FindViewByName(kMeterViewName));
  // Without the meter view the window keeps its keys, but no mouse tracker is made and no document
  // is followed.
  if (!meterView_) return;
  rootLayer_ = std::make_shared<DesktopAnimation::Layer>();
  meterView_->SetRootLayer(rootLayer_);
  FetchButtonImages(kMuteImageSet, muteOffImage_, muteOnImage_);
  FetchButtonImages(kSoloImageSet, soloOffImage_, soloOnImage_);

  mouseTracker_ = Zell::DCreate<Tavrel::MouseTracker>();
  mouseTracker_->AttachToView(meterView_);
  mouseTracker_->mouseDown_.AddObserver(Sharable(), [weak] {
    if (auto self = weak.lock()) self->OnMouseDown();
  });
  mouseTracker_->mouseDragged_.AddObserver(Sharable(), [weak] {
    if (auto self = weak.lock()) self->OnMouseDragged();
  });
  mouseTracker_->mouseUp_.AddObserver(Sharable(), [weak] {
    if (auto self = weak.lock()) self->OnMouseUp();
  });
  meterView_->AddObserver(Sharable(), Zell::DBaseViewXp::kFrame, [weak] {
    if (auto self = weak.lock()) {
      DesktopAnimation::SmartTransaction quiet(true);
      self->LayoutMeters();
    }
  });

  auto application = Zell::DApp();
  application->AddObserver(Sharable(), Zell::DApplicationXp::kFrontmostDocument, [weak] {
    if (auto self = weak.lock()) self->FollowFrontmostDocument();
  });
  // Last on purpose: DidChangeProperty answers this assignment by building meters, which needs the
  // root layer and the button images to be there.
  document_ = std::shared_ptr<Zell::DDocument>(Zell::DCast<SDocument>(application->frontmostDocument_()));
}

std::shared_ptr<Zell::DWindow> MeterWindowController::MeterWindow() const {
  // Null before LoadWindow has stored a window, which the callers check.
  return std::dynamic_pointer_cast<Zell::DWindow>(Window());
}

std::shared_ptr<SDocument> MeterWindowController::CurrentDocument() const {
  return Zell::DCast<SDocument>(document_());
}

// --- Following the frontmost document ---

void MeterWindowController::FollowFrontmostDocument() {
  // With no application, or with a frontmost document of another type, the property becomes null
  // and the meters let go of the previous document.
  auto application = Zell::DAppIfCreated();
  auto document = application ? Zell::DCast<SDocument>(application->frontmostDocument_()) : nullptr;
  document_ = std::shared_ptr<Zell::DDocument>(document);
}

void MeterWindowController::WillChangeProperty(const Zell::DProperty& property) {
  Zell::DWindowController::WillChangeProperty(property);
  // The property still holds the old value here, so CurrentDocument gives the document being left.
  if (&property == &document_) {
    if (auto document = CurrentDocument()) ForgetDocument(document);
  }
}

void MeterWindowController::DidChangeProperty(const Zell::DProperty& property) {
  Zell::DWindowController::DidChangeProperty(property);
  if (&property == &document_) {
    // Runs for a null document too, since this is where the old presentation's observers are
    // removed; ForgetDocument handles only the document's own.
    RetargetPresentation();
    if (auto document = CurrentDocument()) ObserveDocument(document);
  }
}

void MeterWindowController::ObserveDocument(const std::shared_ptr<SDocument>& document) {
  std::weak_ptr<MeterWindowController> weak = As<MeterWindowController>();
  document->AddObserver(Sharable(), kPresentationKey, [weak] {
    if (auto self = weak.lock()) self->RetargetPresentation();
  });
  // A layout change is only marked, so several in one batch cost one rebuild, whereas a new
  // presentation is taken up at once.
  document->audioLayoutChanged.AddObserver(Sharable(), [weak] {
    if (auto self = weak.lock()) self->MarkDirty(kDirtyMeters);
  });
}

void MeterWindowController::ForgetDocument(const std::shared_ptr<SDocument>& document) {
  // Must mirror ObserveDocument: an observer added there and not removed here would let a document
  // that is no longer in front keep driving the meters.
  document->RemoveObserver(Sharable(), kPresentationKey);
  document->audioLayoutChanged.RemoveObserver(Sharable());
}

void MeterWindowController::RetargetPresentation() {
  // presentation_ is still the old one here. Removing first also keeps a repeated call for the
  // same presentation from registering its observers twice.
  if (presentation_) {
    presentation_->meterLevelsUpdated.RemoveObserver(Sharable());
    presentation_->RemoveObserver(Sharable(), kChannelMatrixKey);
  }
  auto document = CurrentDocument();
  presentation_ = document ? document->presentation() : nullptr;
  if (presentation_) {
    std::weak_ptr<MeterWindowController> weak = As<MeterWindowController>();
    // Levels are drawn directly instead of through Wash, as they arrive far more often than layout
    // or matrix changes.
    presentation_->meterLevelsUpdated.AddObserver(Sharable(), [weak] {
      if (auto self = weak.lock()) {
        DesktopAnimation::SmartTransaction quiet(true);
        self->UpdateMeterLevels();
      }
    });
    // A toggle made by ToggleMuteSolo comes back through this observer, and that is how the
    // buttons get their new pictures.
    presentation_->AddObserver(Sharable(), kChannelMatrixKey, [weak] {
      if (auto self = weak.lock()) self->MarkDirty(kDirtyLabels);
    });
  }
  // The rebuild settles how many meters are shown, and the window height is computed from that
  // count, so this order matters.
  RebuildMeterTracks();
  ResizeWindowToMeters();
  // In the current transaction: the new names fade in.
  UpdateMeterLabels();
}

// --- The coalesced refresh ---

void MeterWindowController::MarkDirty(std::uint32_t flags) {
  if (flags == 0) return;
  // Only the first mark since the last wash queues one; later marks just add bits. Labels (2)
  // followed by meters (1) give flags 3 and a single Wash.
  if (dirtyFlags_ == 0) {
    std::weak_ptr<MeterWindowController> weak = As<MeterWindowController>();
    Zell::DPerformAfterChanges(ScopedKey(kWashKey), [weak] {
      if (auto self = weak.lock()) self->Wash();
    });
  }
  dirtyFlags_ |= flags;
}

void MeterWindowController::Wash() {
  ++washCount_;
  if (dirtyFlags_ & kDirtyMeters) {
    RebuildMeterTracks();
    ResizeWindowToMeters();
    // Rebuilt rows may stand for other channels, so their numbers, names and button pictures must
    // be refreshed in the same wash.
    dirtyFlags_ |= kDirtyLabels;
  }
  if (dirtyFlags_ & kDirtyLabels) {
    DesktopAnimation::SmartTransaction quiet(true);
    UpdateMeterLabels();
  }
  // Until this line the flags are non-zero, so a MarkDirty made during the steps above queues no
  // further Wash; the next one after it does.
  dirtyFlags_ = 0;
}

// --- The window ---

void MeterWindowController::ResizeWindowToMeters() {
  auto window = MeterWindow();
  const std::size_t shown = ShownMeterCount();
  // With no meters shown the window keeps its last size.
  if (!window || shown == 0) return;
  // Never less than two rows, so that one channel still gets a usable window.
  const double rows = static_cast<double>(std::max<std::size_t>(shown, 2));
  // Each row is 16 high with 4 between rows and 20 for the margins: two rows give 32 + 4 + 20 =
  // 56, six give 96 + 20 + 20 = 136.
  const Zell::DSize size(window->contentSize_().width, 16.0 * rows + 4.0 * (rows - 1.0) + 20.0);
  // The first call that has meters to show sets the size directly, whether or not it came from the
  // load handler; later calls resize the existing window.
  if (!contentSizeSet_) {
    window->contentSize_ = size;
    contentSizeSet_ = true;
  } else {
    window->ResizeContentAndPosition(size, true, nullptr);
  }
}

void MeterWindowController::PlaceWindowOnScreen() {
  // At the usable frame's bottom left, with the window's frame.
  auto window = MeterWindow();
  if (!window) return;
  window->PlaceInUsableFrame([](const Zell::DRect& usable, const Zell::DSize& outer) {
    // y grows downwards: a usable area starting at 25 with height 1000 and a window 156 high give
    // a top edge of 25 + 1000 - 156 = 869.
    return Zell::DPoint(usable.origin.x, usable.origin.y + usable.size.height - outer.height);
  });
}

// --- Mute and solo with the mouse ---

Zell::DPoint MeterWindowController::MouseLocation() const {
  return mouseTracker_ ? mouseTracker_->MouseLocationInView() : Zell::DPoint();
}

void MeterWindowController::OnMouseDown() {
  if (!presentation_ || !mouseTracker_) return;
  const Zell::DPoint at = MouseLocation();
  for (const ChannelMeter& meter : meters_) {
    // Hidden meters stay in the list with their layers, and an old button frame could still
    // contain the mouse.
    if (!meter.shown) continue;
    for (const bool solo : {true, false}) {
      const auto& button = solo ? meter.soloButton : meter.muteButton;
      if (!button->AbsoluteFrame().Contains(at)) continue;
      // Held until OnMouseUp, so that the drag and the release are followed outside the button as
      // well.
      mouseTracker_->BeginMouseCapture();
      pressedButton_ = button;
      const bool on = solo ? IsChannelSoloed(meter) : IsChannelMuted(meter);
      // Inside, the button shows what a release would make of the flag.
      insideImage_ = solo ? SoloImage(!on) : MuteImage(!on);
      outsideImage_ = solo ? SoloImage(on) : MuteImage(on);
      // The action keeps the track name and channel, not the meter, because a rebuild between
      // press and release may move or reassign the entries of meters_.
      toggleAction_ = MakeToggleAction(meter.trackName, meter.channel, solo);
      break;
    }
    // The inner break leaves only the solo and mute pair; this one ends the search over the
    // meters.
    if (pressedButton_) break;
  }
  if (pressedButton_) pressedButton_->SetContents(insideImage_);
}

void MeterWindowController::OnMouseDragged() {
  if (!pressedButton_) return;
  const auto& image = pressedButton_->AbsoluteFrame().Contains(MouseLocation()) ? insideImage_ : outsideImage_;
  // Contents are set only when the mouse crosses the button's edge, not on each drag event.
  if (pressedButton_->contents.value != image) pressedButton_->SetContents(image);
}

void MeterWindowController::OnMouseUp() {
  if (!pressedButton_) return;
  if (mouseTracker_) mouseTracker_->EndMouseCapture();
  // The action is moved out and the press state cleared before it runs, so observers of the matrix
  // change find no press in progress.
  auto toggle = std::move(toggleAction_);
  const bool inside = pressedButton_->AbsoluteFrame().Contains(MouseLocation());
  pressedButton_.reset();
  toggleAction_ = nullptr;
  insideImage_.reset();
  outsideImage_.reset();
  // A release outside drops the action and leaves the flag as it was.
  if (inside && toggle) toggle();
}

std::function<void()> MeterWindowController::MakeToggleAction(const std::string& trackName, std::int32_t channel,
                                                              bool solo) {
  std::weak_ptr<MeterWindowController> weak = As<MeterWindowController>();
  return [weak, trackName, channel, solo] {
    if (auto self = weak.lock()) self->ToggleMuteSolo(trackName, channel, solo);
  };
}

void MeterWindowController::ToggleMuteSolo(const std::string& trackName, std::int32_t channel, bool solo) {
  if (!presentation_) return;
  auto matrix = presentation_->channelMatrix();
  if (!matrix) return;
  // The records are not edited in place: a transformed matrix is assigned to the property, and
  // that assignment is what the matrix observer reacts to.
  presentation_->channelMatrix = matrix->Transformed([&](const Tavrel::MuteSolo& record) {
    Tavrel::MuteSolo changed = record;
    // Both must match, since a channel index alone may occur in several tracks; other records pass
    // through unchanged.
    if (record.TrackName() == trackName && record.ChannelIndex() == channel) {
      if (solo)
        changed.solo = !changed.solo;
      else
        changed.mute = !changed.mute;
    }
    return changed;
  });
}

bool MeterWindowController::IsChannelMuted(const ChannelMeter& meter) const {
  auto matrix = presentation_ ? presentation_->channelMatrix() : nullptr;
  // Without a presentation or matrix a channel counts as not muted, so its button shows the off
  // picture.
  return matrix && matrix->IsChannelMuted(meter.trackName, meter.channel);
}

bool MeterWindowController::IsChannelSoloed(const ChannelMeter& meter) const {
  auto matrix = presentation_ ? presentation_->channelMatrix() : nullptr;
  return matrix && matrix->IsChannelSoloed(meter.trackName, meter.channel);
}

// --- Commands ---

std::shared_ptr<Zell::DCommand> MeterWindowController::FindCommand(std::string name) {
  // The first hit ends the search, so a command of this window hides one of the same name in the
  // player or the document.
  if (auto command = Zell::DWindowController::FindCommand(name)) return command;
  auto document = document_();
  auto player = document ? document->mainWindowController_() : nullptr;
  // A document without its player is not asked.
  if (!player) return nullptr;
  if (auto command = player->FindCommand(name)) return command;
  return document->FindCommand(name);
}
