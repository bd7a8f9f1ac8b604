#pragma once
// Shows the size at the key path ("1280 x 720") while the inspected video track has a resize
// target, and "None" while it has none. UI thread only.

#include <memory>
#include <string>

#include "app/controller/DWindowController.h"
#include "core/util/DFormatter.h"

class SResizedSizeFormat : public Zell::DFormatter {
 public:
  // The track, from the window controller.
  static constexpr const char* kVideoTrackPath = "Presentation.Asset.VideoTrack";

  // Held weakly: a format never keeps the inspector alive.
  void SetController(std::weak_ptr<Zell::DWindowController> controller) { controller_ = std::move(controller); }

  // The plain value text while no controller is set.
  std::string FormatValue(std::shared_ptr<Zell::DObject> object, const std::string& keyPath) override;

 private:
  std::weak_ptr<Zell::DWindowController> controller_;
};
