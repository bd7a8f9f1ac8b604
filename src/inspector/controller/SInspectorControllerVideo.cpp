// The video tab: the bindings of its fields and pop-ups and its revert. The tab's own build fills
// these in; the controller calls them when its views have loaded and when the track's pixel aspect
// ratio or the aspect-ratio pop-up's choice changes.

#include "inspector/controller/SInspectorController.h"

void SInspectorController::BindDeinterlacing() {}

void SInspectorController::BindCrop() {}

void SInspectorController::BindResize() {}

void SInspectorController::BindCleanAperture() {}

void SInspectorController::RevertVideo() {}

void SInspectorController::UpdateAspectRatioSelection() {}

void SInspectorController::ApplyAspectRatioSelection() {}
