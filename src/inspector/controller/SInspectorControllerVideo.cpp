// The video tab: its numeric fields written into the presentation's video track and refreshed from
// it, the resize constraints with their preset pop-up, the deinterlacing pop-ups and frame-rate
// text, the aspect-ratio pop-up and the revert. Every edit goes through a key path under
// "Presentation"; without a video track the reads give initial values and the writes do nothing.

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/util/Localize.h"
#include "core/values/Convert.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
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
#include "inspector/formatters/FormatterText.h"
#include "views/controls/DStaticTextXp.h"
#include "views/controls/DTextFieldXp.h"
#include "inspector/formatters/SFormatterFramerateFieldOrder.h"
#include "inspector/presets/PopupEntries.h"
#include "media/tracks/MoxVideoTrack.h"
#include "views/window/DWindowXp.h"

using Zell::DSize;
using Zell::DThickness;
using Zell::Localize;
using Zell::types::convert;

namespace {

// The paths below are built by appending to this string. Globals of one source file are
// initialised in the order they are written, so it has to stay above them.
const std::string kVideoTabTrack = "Presentation.Asset.VideoTrack";
const std::string kVideoTabVideoSize = kVideoTabTrack + ".VideoSize";
const std::string kVideoTabCrop = kVideoTabTrack + ".Crop";
const std::string kVideoTabCroppedSize = kVideoTabTrack + ".CroppedSize";
// Resize edits are written to this path, while the fields read ResizedSize, the size the track
// arrives at. The two need not be equal.
const std::string kVideoTabResizeTarget = kVideoTabTrack + ".ResizeTargetSize";
const std::string kVideoTabResizedSize = kVideoTabTrack + ".ResizedSize";
const std::string kVideoTabCleanAperture = kVideoTabTrack + ".CleanAperture";
const std::string kVideoTabCleanApertureSize = kVideoTabTrack + ".CleanApertureSize";
const std::string kVideoTabFieldOrder = kVideoTabTrack + ".FieldOrder";
const std::string kVideoTabDeinterlacing = kVideoTabTrack + ".DeinterlacingMode";
const std::string kVideoTabFramerate = kVideoTabTrack + ".Framerate";
const std::string kVideoTabPixelAspectRatio = kVideoTabTrack + ".PixelAspectRatio";

constexpr const char* kDeinterlaceDisclosure = "DeinterlaceDisclosure";
constexpr const char* kResizeDynamicSize = "ResizeDynamicSize";
// The on/off pop-up's value is compared with "none", and both words are passed to it as item
// titles, so they must match the entries the pop-up holds.
constexpr const char* kDeinterlaceNone = "none";
constexpr const char* kDeinterlaceOn = "deinterlace";

enum InsetEdge { kLeftEdge, kTopEdge, kRightEdge, kBottomEdge };

// Returns a reference into the caller's own insets, so that an edit can replace one edge and leave
// the others as they were. The bottom edge is the default case and also takes a number outside
// InsetEdge.
double& InsetOf(DThickness& insets, int edge) {
  switch (edge) {
    case kLeftEdge: return insets.left;
    case kTopEdge: return insets.top;
    case kRightEdge: return insets.right;
    default: return insets.bottom;
  }
}

// A field missing from the layout reads as 0.
int FieldInt(const std::shared_ptr<Zell::DTextField>& field) {
  return field ? field->AsInt32ForKeyPath(Zell::DTextFieldXp::kText) : 0;
}

// Writing the text reaches the observers set by BindField just as typing does. Callers therefore
// raise fillingVideoFields_ around a series of these writes.
void SetFieldInt(const std::shared_ptr<Zell::DTextField>& field, double value) {
  if (field) field->text_ = std::to_string(convert<int>(value));
}

// Moves the two insets of one axis until the picture between them is `wanted` wide: a wider picture
// gives back from the first inset, then alternately the second; a narrower one adds to the first,
// then alternately the second. `current` is the width they leave now.
void FitInsets(double& first, double& second, int wanted, int current) {
  // Example: a 1920 picture with insets 3 and 10 is 1907 wide, and 1915 is wanted. The insets
  // shrink in turn to 0 and 7, which gives 1913; the first has nothing left, so the second goes on
  // alone to 5, and 1920 - 0 - 5 is 1915.
  if (wanted > current) {
    while (wanted > current) {
      // Nothing left to give back: the picture is as wide as the insets allow.
      if (!(first > 0) && !(second > 0)) break;
      if (first > 0) {
        first -= 1;
        ++current;
      }
      // An odd difference is settled halfway through a round. Without this test the second inset
      // would give back one more and the picture would end one too wide.
      if (wanted == current) break;
      if (second > 0) {
        second -= 1;
        ++current;
      }
    }
  } else if (wanted < current) {
    // The first inset takes the extra pixel of an odd difference: from 1920 without insets to
    // 1915, the first becomes 3 and the second 2. An equal width enters neither branch and leaves
    // the insets untouched.
    while (wanted < current) {
      first += 1;
      --current;
      if (wanted == current) break;
      second += 1;
      --current;
    }
  }
}

// Menus also hold entries without a size, and a pop-up may have no choice at all. Both are turned
// away here before kEntrySize is read.
bool HasEntrySize(const std::shared_ptr<Zell::DObject>& entry) {
  return entry && entry->IsPopulatedForKeyPath(kEntrySize);
}

// The window's error alert with the recovery text; nothing without a window.
void ShowSizeAlert(const std::shared_ptr<Zell::DWindowBase>& window, const std::string& message) {
  if (auto shown = Zell::DCast<Zell::DWindowXp>(window))
    shown->ShowErrorWithRecovery(Localize(message), Localize("Please enter a smaller value"));
}

}  // namespace

// --- Wiring ---

namespace {

// The inspector owns the field's format when it is the field's own format class.
template <typename Format>
void OwnFieldFormat(const std::shared_ptr<Zell::DBaseView>& view,
                    const std::shared_ptr<Zell::DWindowController>& owner) {
  // The view may be an editable field or a static text, so both casts are tried. If neither yields
  // a formatter of the expected class, the last cast gives null and nothing is changed.
  std::shared_ptr<Zell::DFormatter> formatter;
  if (auto field = Zell::DCast<Zell::DTextFieldXp>(view)) formatter = field->Formatter();
  if (auto text = Zell::DCast<Zell::DStaticTextXp>(view)) formatter = text->Formatter();
  if (auto format = std::dynamic_pointer_cast<Format>(formatter)) format->SetController(owner);
}

}  // namespace

// The reaction runs for typed text and for text filled in by the controller alike; the handlers
// tell the two apart by fillingVideoFields_.
void SInspectorController::BindField(const std::shared_ptr<Zell::DTextField>& field, std::function<void()> reaction) {
  if (field) field->AddObserver(Sharable(), Zell::DTextFieldXp::kText, std::move(reaction));
}

// An edge field changes one inset, so the four share a handler that is told its edge. Width and
// height each have their own, because one number there has to be spread over two insets.
void SInspectorController::BindCrop() {
  const auto owner = As<Zell::DWindowController>();
  OwnFieldFormat<SCropSizeWidthFormat>(cropSizeWidth_(), owner);
  OwnFieldFormat<SCropSizeHeightFormat>(cropSizeHeight_(), owner);
  OwnFieldFormat<SCropLeftFormat>(cropLeft_(), owner);
  OwnFieldFormat<SCropTopFormat>(cropTop_(), owner);
  OwnFieldFormat<SCropRightFormat>(cropRight_(), owner);
  OwnFieldFormat<SCropBottomFormat>(cropBottom_(), owner);
  BindField(cropSizeWidth_(), [this] { CropWidthChanged(); });
  BindField(cropSizeHeight_(), [this] { CropHeightChanged(); });
  BindField(cropLeft_(), [this] { CropEdgeChanged(cropLeft_(), kLeftEdge); });
  BindField(cropTop_(), [this] { CropEdgeChanged(cropTop_(), kTopEdge); });
  BindField(cropRight_(), [this] { CropEdgeChanged(cropRight_(), kRightEdge); });
  BindField(cropBottom_(), [this] { CropEdgeChanged(cropBottom_(), kBottomEdge); });
  // The handlers write the crop to the track, and the change comes back through this observer.
  // That is how typing a left inset also updates the width field.
  Observe(kVideoTabCrop, &SInspectorController::UpdateCropFields, true);
}

// Wired like the crop, with the difference that UpdateClapFields reads the insets and the size
// from separate paths, so both are observed.
void SInspectorController::BindCleanAperture() {
  const auto owner = As<Zell::DWindowController>();
  OwnFieldFormat<SClapSizeWidthFormat>(clapSizeWidth_(), owner);
  OwnFieldFormat<SClapSizeHeightFormat>(clapSizeHeight_(), owner);
  OwnFieldFormat<SClapLeftFormat>(clapLeft_(), owner);
  OwnFieldFormat<SClapTopFormat>(clapTop_(), owner);
  OwnFieldFormat<SClapRightFormat>(clapRight_(), owner);
  OwnFieldFormat<SClapBottomFormat>(clapBottom_(), owner);
  BindField(clapSizeWidth_(), [this] { ClapWidthChanged(); });
  BindField(clapSizeHeight_(), [this] { ClapHeightChanged(); });
  BindField(clapLeft_(), [this] { ClapEdgeChanged(clapLeft_(), kLeftEdge); });
  BindField(clapTop_(), [this] { ClapEdgeChanged(clapTop_(), kTopEdge); });
  BindField(clapRight_(), [this] { ClapEdgeChanged(clapRight_(), kRightEdge); });
  BindField(clapBottom_(), [this] { ClapEdgeChanged(clapBottom_(), kBottomEdge); });
  // One refresh for either change.
  Observe(kVideoTabCleanAperture, &SInspectorController::UpdateClapFields);
  Observe(kVideoTabCleanApertureSize, &SInspectorController::UpdateClapFields, true);
}

void SInspectorController::BindResize() {
  const auto owner = As<Zell::DWindowController>();
  OwnFieldFormat<SResizeWidthFormat>(resizeWidth_(), owner);
  OwnFieldFormat<SResizeHeightFormat>(resizeHeight_(), owner);
  OwnFieldFormat<SResizedSizeFormat>(resizedSize_(), owner);
  BindField(resizeWidth_(), [this] { ResizeFieldChanged(true); });
  BindField(resizeHeight_(), [this] { ResizeFieldChanged(false); });
  Observe(kVideoTabResizedSize, &SInspectorController::UpdateResizeFields);
  // The pop-up's "Current" entry and its preselection come from the cropped size, so a crop change
  // rebuilds the menu just as a change of constraint does.
  Observe(kVideoTabCroppedSize, &SInspectorController::UpdateResizeDynamicSize);
  Observe(kResizeConstraint, &SInspectorController::UpdateResizeDynamicSize);
  ObserveView(resizeSecondConstraintPopup_(), Zell::DPopupXp::kSelectedObject,
              &SInspectorController::ResizeSecondConstraintChanged);
  // Fills the fields and the menu from the track as it is now; the observers above take care of
  // later changes.
  UpdateResizeFields();
  UpdateResizeDynamicSize();
}

// The on/off pop-up and the track's mode are observed in both directions: the pop-up sets the
// mode, and a mode set elsewhere selects the pop-up's item. DeinterlacingOnOffChanged leaves a
// mode that already agrees alone, which keeps the two from driving each other on.
void SInspectorController::BindDeinterlacing() {
  Observe(kVideoTabFieldOrder, &SInspectorController::FieldOrderChanged);
  Observe(kVideoTabDeinterlacing, &SInspectorController::DeinterlacingModeChanged);
  Observe(kVideoTabFramerate, &SInspectorController::UpdateDeinterlacingFrameRate);
  ObserveView(deinterlacingOnOff_(), Zell::DPopupXp::kValue, &SInspectorController::DeinterlacingOnOffChanged);
  UpdateDeinterlaceDisclosure();
  UpdateDeinterlacingPopup();
  UpdateDeinterlacingFrameRate();
}

// Takes the refresh as a member pointer, so that the crop, clean aperture and resize handlers can
// share the delay. They call it last, after writing to the track.
void SInspectorController::RefreshAfterEdit(void (SInspectorController::*refresh)()) {
  // The field being edited takes no text while its own change is under way: its refresh comes from
  // the event loop, once the change is done, with what the track made of the edit.
  QCoreApplication* loop = QCoreApplication::instance();
  if (!loop) return;
  // The inspector may be gone by the time the event loop gets to the call. A weak pointer lets it
  // go and turns the late refresh into nothing.
  std::weak_ptr<SInspectorController> weak = weakSelf_;
  QMetaObject::invokeMethod(
      loop,
      [weak, refresh] {
        if (auto self = weak.lock()) ((*self).*refresh)();
      },
      Qt::QueuedConnection);
}

// --- Crop ---

void SInspectorController::CropEdgeChanged(const std::shared_ptr<Zell::DTextField>& field, int edge) {
  // While ShowCropFields fills the fields, their texts are partly new and partly old. Without this
  // test each of those writes would be sent back to the track as if the user had typed it.
  if (!field || fillingVideoFields_) return;
  // The track takes its four insets as one value, so the whole crop is read, one edge is replaced
  // and the whole is written back.
  DThickness crop = AsThicknessForKeyPath(kVideoTabCrop);
  InsetOf(crop, edge) = field->AsDoubleForKeyPath(Zell::DTextFieldXp::kText);
  SetThicknessForKeyPath(kVideoTabCrop, crop);
}

// Turns a typed width into left and right insets. On an uncropped 1920 picture, 1917 gives left 2
// and right 1; an existing crop is adjusted from where it stands and not centred anew.
void SInspectorController::CropWidthChanged() {
  auto field = cropSizeWidth_();
  if (!field || fillingVideoFields_) return;
  DThickness crop = AsThicknessForKeyPath(kVideoTabCrop);
  const DSize video = AsSizeForKeyPath(kVideoTabVideoSize);
  int wanted = FieldInt(field);
  // After the alert the edit goes on with the full width, so FitInsets gives back both insets:
  // 2000 typed on a 1920 picture ends as no crop at the sides.
  if (double(wanted) > video.width) {
    ShowSizeAlert(Window(), "Crop cannot be larger than video size");
    wanted = convert<int>(video.width);
  }
  FitInsets(crop.left, crop.right, wanted, convert<int>(video.width - crop.left - crop.right));
  SetThicknessForKeyPath(kVideoTabCrop, crop);
  // The field may still hold a number that was not taken. With 2000 typed on an uncropped 1920
  // picture the crop stays 0, and this refresh puts 1920 back.
  RefreshAfterEdit(&SInspectorController::UpdateCropFields);
}

// The same for top and bottom: 800 typed on an uncropped 1080 picture takes 140 from each. A
// height above the video's is reduced to it without an alert.
void SInspectorController::CropHeightChanged() {
  auto field = cropSizeHeight_();
  if (!field || fillingVideoFields_) return;
  DThickness crop = AsThicknessForKeyPath(kVideoTabCrop);
  const DSize video = AsSizeForKeyPath(kVideoTabVideoSize);
  int wanted = FieldInt(field);
  if (double(wanted) > video.height) wanted = convert<int>(video.height);
  FitInsets(crop.top, crop.bottom, wanted, convert<int>(video.height - crop.top - crop.bottom));
  SetThicknessForKeyPath(kVideoTabCrop, crop);
  RefreshAfterEdit(&SInspectorController::UpdateCropFields);
}

// True for a passed-through track in edit mode and not while inspecting. The crop, clean aperture,
// resize and constraint displays all ask this, so that they agree on whose geometry they show.
bool SInspectorController::ShowsFileGeometry() const { return IsEditMode() && IsVideoPassthrough(); }

void SInspectorController::ShowCropFields() {
  // A passed-through picture is written as the file holds it, whatever crop a transcode would apply.
  const DThickness crop = ShowsFileGeometry() ? DThickness() : AsThicknessForKeyPath(kVideoTabCrop);
  // Width and height are derived from the video size and the insets, not read from the track: 1920
  // with 240 off each side shows 1440.
  const DSize video = AsSizeForKeyPath(kVideoTabVideoSize);
  // Raised before the first write and lowered after the last. A return in between would leave it
  // set, and the video fields' handlers would then ignore the user's edits.
  fillingVideoFields_ = true;
  SetFieldInt(cropLeft_(), crop.left);
  SetFieldInt(cropTop_(), crop.top);
  SetFieldInt(cropRight_(), crop.right);
  SetFieldInt(cropBottom_(), crop.bottom);
  SetFieldInt(cropSizeWidth_(), video.width - crop.left - crop.right);
  SetFieldInt(cropSizeHeight_(), video.height - crop.top - crop.bottom);
  fillingVideoFields_ = false;
}

// Kept apart from ShowCropFields so that a mode switch can refill the fields through
// ShowVideoGeometry without asking for the chapter images again.
void SInspectorController::UpdateCropFields() {
  ShowCropFields();
  // The chapters' pictures show the cropped picture.
  if (auto document = CurrentDocument()) document->RequestChapterImages();
}

// --- Clean aperture ---

void SInspectorController::ClapEdgeChanged(const std::shared_ptr<Zell::DTextField>& field, int edge) {
  if (!field || fillingVideoFields_) return;
  // As with the crop, the four insets are read and written together, so the edges that were not
  // edited keep their values.
  DThickness aperture = AsThicknessForKeyPath(kVideoTabCleanAperture);
  InsetOf(aperture, edge) = field->AsDoubleForKeyPath(Zell::DTextFieldXp::kText);
  SetThicknessForKeyPath(kVideoTabCleanAperture, aperture);
}

// Works like CropWidthChanged but measures against the resized picture, in which the aperture
// lies. With a resized width of 1280 and no insets, 1276 gives 2 on each side.
void SInspectorController::ClapWidthChanged() {
  auto field = clapSizeWidth_();
  if (!field || fillingVideoFields_) return;
  DThickness aperture = AsThicknessForKeyPath(kVideoTabCleanAperture);
  const DSize resized = AsSizeForKeyPath(kVideoTabResizedSize);
  int wanted = FieldInt(field);
  if (double(wanted) > resized.width) {
    ShowSizeAlert(Window(), "Clean Aperture cannot be larger than video size");
    wanted = convert<int>(resized.width);
  }
  // The current width is worked out from the resized width and the insets, not taken from
  // CleanApertureSize, so that FitInsets counts from the same insets it changes.
  FitInsets(aperture.left, aperture.right, wanted, convert<int>(resized.width - aperture.left - aperture.right));
  SetThicknessForKeyPath(kVideoTabCleanAperture, aperture);
  RefreshAfterEdit(&SInspectorController::UpdateClapFields);
}

void SInspectorController::ClapHeightChanged() {
  auto field = clapSizeHeight_();
  if (!field || !presentation_() || fillingVideoFields_) return;
  DThickness aperture = AsThicknessForKeyPath(kVideoTabCleanAperture);
  const DSize resized = AsSizeForKeyPath(kVideoTabResizedSize);
  int wanted = FieldInt(field);
  // A height above the resized picture's is reduced to it without an alert, and FitInsets then
  // gives back the top and bottom insets.
  if (double(wanted) > resized.height) wanted = convert<int>(resized.height);
  FitInsets(aperture.top, aperture.bottom, wanted, convert<int>(resized.height - aperture.top - aperture.bottom));
  SetThicknessForKeyPath(kVideoTabCleanAperture, aperture);
  RefreshAfterEdit(&SInspectorController::UpdateClapFields);
}

void SInspectorController::UpdateClapFields() {
  // A passed-through file keeps its clean aperture, within its own picture.
  const DThickness aperture = AsThicknessForKeyPath(kVideoTabCleanAperture);
  // The track's own aperture size is shown unless the file is passed through. Then no resize
  // applies and the size is taken from the file's picture: 1920 with insets of 4 and 4 shows 1912.
  DSize size = AsSizeForKeyPath(kVideoTabCleanApertureSize);
  if (ShowsFileGeometry()) {
    const DSize video = AsSizeForKeyPath(kVideoTabVideoSize);
    size = DSize(video.width - aperture.left - aperture.right, video.height - aperture.top - aperture.bottom);
  }
  fillingVideoFields_ = true;
  SetFieldInt(clapLeft_(), aperture.left);
  SetFieldInt(clapTop_(), aperture.top);
  SetFieldInt(clapRight_(), aperture.right);
  SetFieldInt(clapBottom_(), aperture.bottom);
  SetFieldInt(clapSizeWidth_(), size.width);
  SetFieldInt(clapSizeHeight_(), size.height);
  fillingVideoFields_ = false;
}

// --- Resize ---

void SInspectorController::ShowResizeFields() {
  // A passed-through track shows the file's own size here, even if a resize is set for a
  // transcode.
  const DSize resized = AsSizeForKeyPath(ShowsFileGeometry() ? kVideoTabVideoSize : kVideoTabResizedSize);
  fillingVideoFields_ = true;
  SetFieldInt(resizeWidth_(), resized.width);
  SetFieldInt(resizeHeight_(), resized.height);
  fillingVideoFields_ = false;
}

// Observer of the resized size. It adds the request for new chapter images, which ShowResizeFields
// alone leaves out.
void SInspectorController::UpdateResizeFields() {
  ShowResizeFields();
  if (auto document = CurrentDocument()) document->RequestChapterImages();
}

// Called by UpdateEditModeControls: a switch between inspecting, passing through and transcoding
// changes what ShowsFileGeometry answers, though no size or inset of the track has changed to set
// off an observer.
void SInspectorController::ShowVideoGeometry() {
  ShowCropFields();
  ShowResizeFields();
  UpdateClapFields();
  UpdateResizeDynamicSize();
}

void SInspectorController::ResizeFieldChanged(bool width) {
  if (fillingVideoFields_) return;
  auto field = width ? resizeWidth_() : resizeHeight_();
  if (!field) return;
  // Starts from the present size, so that with a free constraint the dimension that was not typed
  // stays as it is.
  DSize size = AsSizeForKeyPath(kVideoTabResizedSize);
  const int value = FieldInt(field);
  (width ? size.width : size.height) = value;
  auto popup = resizeSecondConstraintPopup_();
  auto chosen = popup ? popup->selectedObject_() : nullptr;
  // The ratio comes from the menu's chosen entry. Without a choice, or with an entry that has no
  // size, the typed dimension is applied on its own.
  if (resizeConstraint_() == ResizeConstraints::AspectRatio && HasEntrySize(chosen)) {
    const DSize ratio = chosen->AsSizeForKeyPath(kEntrySize);
    // The ratio's sides are divisors below, so a side of zero leaves the other dimension
    // unchanged.
    if (ratio.width > 0 && ratio.height > 0) {
      // The dimension not typed follows, rounded down to whole pixels. At 16:9 a width of 1000
      // gives 9 * 1000 / 16 = 562.5, so 562; a height of 480 gives 853.33, so 853.
      if (width)
        size.height = std::floor(ratio.height * value / ratio.width);
      else
        size.width = std::floor(ratio.width * value / ratio.height);
    }
  }
  SetSizeForKeyPath(kVideoTabResizeTarget, size);
  RefreshAfterEdit(&SInspectorController::UpdateResizeFields);
}

void SInspectorController::ResizeSecondConstraintChanged() {
  auto popup = resizeSecondConstraintPopup_();
  auto chosen = popup ? popup->selectedObject_() : nullptr;
  if (!HasEntrySize(chosen)) return;
  const DSize ratio = chosen->AsSizeForKeyPath(kEntrySize);
  if (resizeConstraint_() == ResizeConstraints::AspectRatio) {
    DSize size = AsSizeForKeyPath(kVideoTabResizedSize);
    // A newly chosen ratio keeps the height and changes the width: at 4:3 a height of 1080 gives
    // 1440.
    size.width = std::floor(ratio.width * size.height / ratio.height);
    SetSizeForKeyPath(kVideoTabResizeTarget, size);
  } else if (resizeConstraint_() == ResizeConstraints::FrameSize) {
    // A frame size preset is taken whole, both width and height. With a free constraint neither
    // branch applies and the choice changes nothing.
    SetSizeForKeyPath(kVideoTabResizeTarget, ratio);
  }
}

void SInspectorController::UpdateResizeDynamicSize() {
  // A passed-through picture is not resized: the fields show its own size, whatever the constraint.
  const ResizeConstraints constraint = ShowsFileGeometry() ? ResizeConstraints::Free : resizeConstraint_();
  const bool frameSize = constraint == ResizeConstraints::FrameSize;
  // The static size text and the dynamic size view take turns: a preset frame size is shown as
  // text, the other constraints show the view.
  if (auto text = resizeStaticSize_()) text->visible_ = frameSize;
  if (auto view = Zell::DCast<Zell::DBaseView>(FindViewByName(kResizeDynamicSize))) view->visible_ = !frameSize;
  auto popup = resizeSecondConstraintPopup_();
  if (!popup) return;
  auto track = PresentationVideoTrack();
  // The second menu has something to offer only for an aspect ratio or a frame size, and its
  // "Current" entry needs a track. Otherwise it is hidden and its content left as it was.
  if (!track || (constraint != ResizeConstraints::AspectRatio && !frameSize)) {
    popup->visible_ = false;
    return;
  }
  const DSize cropped = track->croppedSize();
  Zell::DObjectVector list;
  AddSizeItem(list, cropped, Localize("Current"));
  AddSeparatorItem(list);
  if (frameSize)
    FrameSizePresets(list);
  else
    AspectRatioPresets(list);
  popup->visible_ = true;
  // The list is passed without a move because the search below still goes through it, and it must
  // select one of these very entries.
  popup->SetContent(list);
  popup->CalculateMinMax();
  // The first entry of the cropped picture's shape: "Current" itself whenever it has a height.
  const double shape = cropped.width / cropped.height;
  for (const auto& entry : list) {
    if (!HasEntrySize(entry)) continue;
    const DSize size = entry->AsSizeForKeyPath(kEntrySize);
    // Shapes are compared, not sizes, so entries of any scale can match. At 1920 x 1080 the shape
    // is 1.7778, and 854 x 480 with 1.7792 is just outside the limit. For a cropped height of zero
    // the quotient is infinite or not a number, no comparison holds and no entry is selected.
    if (std::fabs(size.width / size.height - shape) < 0.001) {
      // The choice is observed: ResizeSecondConstraintChanged reacts to it and may write the
      // resize target. A rebuilt menu can thus change the size and not just the display.
      popup->selectedObject_ = entry;
      break;
    }
  }
}

// --- Deinterlacing ---

void SInspectorController::FieldOrderChanged() {
  UpdateDeinterlaceDisclosure();
  UpdateDeinterlacingPopup();
  UpdateDeinterlacingFrameRate();
}

// Offered for a picture that is not progressive and is being transcoded. It reads
// videoTranscodeActive_, so UpdateEditModeControls sets that flag before calling this.
void SInspectorController::UpdateDeinterlaceDisclosure() {
  auto disclosure = Zell::DCast<Zell::DDisclosureXp>(FindViewByName(kDeinterlaceDisclosure));
  if (!disclosure) return;
  auto track = PresentationVideoTrack();
  if (track && track->fieldOrder() != MoxVideoTrack::FieldOrderModes::Progressive && videoTranscodeActive_()) {
    disclosure->visible_ = true;
  } else {
    disclosure->visible_ = false;
    // Closed as well as hidden, so that it comes back collapsed.
    disclosure->value_ = false;
  }
}

void SInspectorController::DeinterlacingOnOffChanged() {
  auto popup = deinterlacingOnOff_();
  auto track = PresentationVideoTrack();
  if (popup && track) {
    using Modes = MoxVideoTrack::DeinterlacingModes;
    if (popup->value_() == kDeinterlaceNone) {
      // "none" switches deinterlacing off; the branch below handles the pop-up's other value.
      track->deinterlacingMode = Modes::None;
    } else if (track->deinterlacingMode() != Modes::SingleRate && track->deinterlacingMode() != Modes::DoubleRate) {
      track->deinterlacingMode = Modes::SingleRate;
    }
  }
  // Run even when nothing was set; both return early without a track.
  UpdateDeinterlacingPopup();
  UpdateDeinterlacingFrameRate();
}

void SInspectorController::DeinterlacingModeChanged() {
  auto popup = deinterlacingOnOff_();
  if (auto track = PresentationVideoTrack(); track && popup) {
    // Single and double rate both count as on here; the second pop-up tells them apart.
    const bool on = track->deinterlacingMode() != MoxVideoTrack::DeinterlacingModes::None;
    popup->SelectItemWithTitle(on ? kDeinterlaceOn : kDeinterlaceNone);
  }
  UpdateDeinterlacingPopup();
  UpdateDeinterlacingFrameRate();
}

void SInspectorController::UpdateDeinterlacingPopup() {
  auto popup = deinterlacingPopup_();
  auto track = PresentationVideoTrack();
  if (!popup || !track) return;
  // The mode's number doubles as the tag of its menu entry: "1" is the track's own rate and "2"
  // twice that rate. A change to the numbering of the modes has to be carried over to the tags
  // below.
  const int mode = static_cast<int>(track->deinterlacingMode());
  popup->visible_ = mode != 0;
  if (mode == 0) return;
  const DSize rate = track->framerate();
  // The frame rate is held as a fraction in a size, numerator in width: 30000 / 1001 gives the
  // entries "29.97 fps" and "59.94 fps".
  const double fps = rate.width / rate.height;
  // The entries depend on the rate alone, so they are rebuilt when it changes, and a mere change
  // of mode just moves the selection.
  if (fps != deinterlacingPopupRate_) {
    deinterlacingPopupRate_ = fps;
    Zell::DObjectVector list;
    AddTitleItem(list, Zell::TwoDecimals(fps) + " fps", "1", true);
    AddTitleItem(list, Zell::TwoDecimals(2 * fps) + " fps", "2", true);
    popup->SetContent(list);
  }
  const std::string tag = std::to_string(mode);
  for (const auto& entry : popup->content_())
    if (entry && entry->AsStringForKeyPath(kEntryTag) == tag) popup->selectedObject_ = entry;
}

// The text is made anew from the whole track. The observers of field order, mode and frame rate
// all lead here, so it follows each of them.
void SInspectorController::UpdateDeinterlacingFrameRate() {
  auto track = PresentationVideoTrack();
  if (!track) return;
  Zell::SFormatterFramerateFieldOrder formatter;
  deinterlacingFrameRate_ = formatter.FormatValue(track, std::string());
}

// --- Aspect ratio ---

void SInspectorController::UpdateAspectRatioSelection() {
  auto popup = aspectRatioPopup_();
  auto track = PresentationVideoTrack();
  if (!popup || !track) return;
  const DSize ratio = track->pixelAspectRatio();
  const DSize video = track->videoSize();
  const bool pixels = pixelAspectRatioType_() == kPixelAspectRatios;
  // The display ratio is the picture's shape times the pixel's shape. For 720 x 576 with pixels of
  // 64:45 it is 46080 / 25920 = 1.7778, which finds the 16:9 entry.
  const double value = pixels ? ratio.width / ratio.height : video.width * ratio.width / (video.height * ratio.height);
  // The presets of either list lie further apart than twice their tolerance, so a value cannot fit
  // two of them. The looser display limit lets 854 x 480 with square pixels, 1.7792, still count
  // as 16:9.
  const double tolerance = pixels ? 0.005 : 0.01;
  // A track without a picture or pixel shape has no ratio to show.
  if (!std::isfinite(value) || value <= 0) return;
  // An "Other" entry from an earlier call has a ratio too and can match here, which spares
  // rebuilding the menu.
  for (const auto& entry : popup->content_()) {
    if (entry && entry->IsPopulatedForKeyPath(kEntryRatio) &&
        std::fabs(entry->AsDoubleForKeyPath(kEntryRatio) - value) < tolerance) {
      popup->selectedObject_ = entry;
      return;
    }
  }
  // A ratio no preset names: shown as "Other".
  BuildRatioMenu(value);
  // BuildRatioMenu has replaced the content, so it is read again. The exact comparison works
  // because the new entry stores this same value.
  for (const auto& entry : popup->content_()) {
    if (entry && entry->IsPopulatedForKeyPath(kEntryRatio) && entry->AsDoubleForKeyPath(kEntryRatio) == value) {
      popup->selectedObject_ = entry;
      return;
    }
  }
}

void SInspectorController::ApplyAspectRatioSelection() {
  auto popup = aspectRatioPopup_();
  auto chosen = popup ? popup->selectedObject_() : nullptr;
  auto track = PresentationVideoTrack();
  if (!chosen || !track) return;
  // An entry of an earlier menu (the pop-up keeps its choice over a new content) is no choice.
  const auto content = popup->content_();
  if (std::find(content.begin(), content.end(), chosen) == content.end()) return;
  if (pixelAspectRatioType_() == kPixelAspectRatios) {
    // In the pixel ratio list an entry's size is the ratio itself and is used directly.
    if (HasEntrySize(chosen)) track->pixelAspectRatio = chosen->AsSizeForKeyPath(kEntrySize);
    return;
  }
  if (!chosen->IsPopulatedForKeyPath(kEntryRatio)) return;
  const DSize video = track->videoSize();
  // The reverse of the formula in UpdateAspectRatioSelection: the pixel shape that gives this
  // picture the chosen display ratio. For 720 x 576 at 16:9 it is 576 * 1.7778 / 720 = 1.4222.
  const double pixel = video.height * chosen->AsDoubleForKeyPath(kEntryRatio) / video.width;
  // A preset close to the result is stored in its place, so the track gets the whole-number pair
  // 64:45 and not a rounded decimal.
  for (const DSize& preset : PixelAspectRatioPresets()) {
    if (std::fabs(preset.width / preset.height - pixel) < 0.005) {
      track->pixelAspectRatio = preset;
      return;
    }
  }
  // No preset fits, so the decimal is stored over 1: 720 x 480 at 2.35 gives 1.5667:1.
  track->pixelAspectRatio = DSize(pixel, 1.0);
}

// --- Revert ---

void SInspectorController::RevertVideo() {
  auto window = Zell::DCast<Zell::DWindowXp>(Window());
  if (!window) return;
  // The answer arrives through a callback, and the inspector may have gone by then, so the
  // callback holds it weakly.
  std::weak_ptr<SInspectorController> weak = weakSelf_;
  window->RunAlertWithButtons(
      Localize("Revert"), Localize("Are you sure you want to revert the video settings to their original values?"),
      Localize("This can not be undone."), {Localize("Revert"), Localize("Cancel")}, [weak](std::string button) {
        auto self = weak.lock();
        // Buttons are reported by their localized title, so the answer is compared with the same
        // localized text that named the button. Any other answer leaves the settings as they are.
        if (!self || button != Localize("Revert")) return;
        // The track is looked up when the answer comes, so the one reloaded is the presentation's
        // track at that moment.
        if (auto track = self->PresentationVideoTrack()) track->Reload();
      });
}
