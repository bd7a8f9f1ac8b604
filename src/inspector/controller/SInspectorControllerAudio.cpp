// The audio tab: which of its areas shows, and the operations of its track commands, details and
// channel rows.

#include "document/document/SDocument.h"
#include "document/model/SDocumentModel.h"
#include "inspector/controller/SInspectorController.h"

void SInspectorController::UpdateNoAudioArea() {
  auto document = CurrentDocument();
  if (!document) return;
  auto model = document->documentModel();
  const bool hasAudio = (model && !model->secondaryAudio().empty()) || document->HasAudio();
  SetViewVisiblility(kNoAudioArea, !hasAudio);
  SetViewVisiblility(kAudioTabInfo, hasAudio);
}

// --- Operations the tab's own build fills in ---

void SInspectorController::UpdateAudioDetails() {}

void SInspectorController::AddAudioTrack() {}

void SInspectorController::RemoveAudioTracks() {}

void SInspectorController::RevertAudio() {}

void SInspectorController::MoveAudioTracks(int /*direction*/) {}

void SInspectorController::JoinAudioTracks() {}

void SInspectorController::SplitAudioTracks() {}

void SInspectorController::BuildTrackChannelItems() {}

void SInspectorController::ApplyAudioTrackRules(const std::shared_ptr<MoxAudioTrack>& /*track*/) {}

void SInspectorController::UpdateChannelDisplay() {}

void SInspectorController::UpdateSelectedTrackChannels() {}
