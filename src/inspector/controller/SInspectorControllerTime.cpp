// The subtitle and time tabs: the language choices, the subtitle area, the trim row and the
// chapters. The tabs' own build fills these in; the controller calls them when its views have
// loaded, when the subtitle tracks change and from the command table.

#include "inspector/controller/SInspectorController.h"

void SInspectorController::FillAvailableLanguages() {}

void SInspectorController::UpdateSubtitleArea() {}

void SInspectorController::AddTrim() {}

void SInspectorController::RemoveTrim() {}

void SInspectorController::GoToTrimIn() {}

void SInspectorController::GoToTrimOut() {}

void SInspectorController::AddChapter() {}

void SInspectorController::RemoveChapters() {}

void SInspectorController::GoToChapter(const std::shared_ptr<Zell::DObject>& /*chapter*/) {}
