#pragma once
// A whole-number field for one side of the picture geometry (a size or an inset). While the user
// types it takes digits only; a committed value is checked against the picture of the window
// controller that shows the field, and a refused value is answered with an error alert on that
// controller's window, after which the field shows its previous text again. Every edit is accepted
// unchecked while no controller is set or once it is gone. UI thread only.

#include <memory>
#include <string>

#include "app/controller/DWindowController.h"
#include "core/util/DFormatter.h"

class SDimensionFormat : public Zell::DFormatterPositiveWholeNumber {
 public:
  // The video track whose geometry the fields edit, from the window controller.
  static constexpr const char* kVideoTrackPath = "Document.Presentation.Asset.VideoTrack";
  static constexpr int kMinimumHeight = 16;
  static constexpr int kMinimumWidth = 220;

  // Held weakly: a format never keeps the inspector alive.
  void SetController(std::weak_ptr<Zell::DWindowController> controller) { controller_ = std::move(controller); }
  std::shared_ptr<Zell::DWindowController> Controller() const { return controller_.lock(); }

  // The size check: at least the minimum, at most MaximumValue.
  bool IsValidStringChange(std::string newText, std::string previousText, std::string& replacement) override;

  // The largest value allowed, from the controller's picture; 0 without a controller.
  virtual int MaximumValue(std::shared_ptr<Zell::DWindowController> controller) = 0;
  // True for a top, bottom or height field.
  virtual bool IsVertical() = 0;
  // The localized noun of the field's group ("crop").
  virtual std::string Noun() = 0;
  // The localized name of the picture that bounds the field ("encoded video").
  virtual std::string ReferenceName() = 0;

 protected:
  int Minimum() { return IsVertical() ? kMinimumHeight : kMinimumWidth; }
  // Localized "height" or "width".
  std::string Dimension();
  // The height (vertical field) or width of the size at the controller's key path, truncated toward
  // zero; 0 without a controller.
  int SideOfSizeAt(const std::shared_ptr<Zell::DWindowController>& controller, const std::string& keyPath);
  // Shows the error alert on the controller's window (nothing to show it on without one), puts the
  // previous text into the replacement and answers false.
  static bool Refuse(const std::shared_ptr<Zell::DWindowController>& controller, const std::string& message,
                     const std::string& recovery, const std::string& previousText, std::string& replacement);

 private:
  std::weak_ptr<Zell::DWindowController> controller_;
};
