// The inspect and edit variants of the tabs: one pass over the window whenever the document's edit
// mode, the presentation or its export modes change.

#include "core/object/DCreate.h"
#include "document/document/SDocument.h"
#include "inspector/controller/SInspectorController.h"
#include "media/asset/MoxAsset.h"
#include "media/tracks/MoxProResCompressor.h"
#include "media/tracks/MoxVideoTrack.h"

void SInspectorController::SetFlag(Zell::DPropertyT<bool>& flag, bool value) {
  ScopedWritePermit permit(*this, &flag);
  flag = value;
}

void SInspectorController::CloseDisclosure(const std::string& name, bool close) {
  auto disclosure = Zell::DCast<Zell::DDisclosureXp>(FindViewByName(name));
  if (disclosure && close && disclosure->value_()) disclosure->value_ = false;
}

void SInspectorController::ColorModeLabels(bool editMode) {
  if (auto label = switchButtonInspectLabel_()) label->fontColor_ = editMode ? kDimColor : kHighlightColor;
  if (auto label = switchButtonEditLabel_()) label->fontColor_ = editMode ? kHighlightColor : kDimColor;
}

void SInspectorController::ShowVideoMetadata(bool show) {
  SetViewVisiblility("VideoMetaDataHeader", show);
  SetViewVisiblility("VideoMetadataOwner", show);
}

void SInspectorController::UpdateEditModeControls() {
  const bool e = IsEditMode();
  const bool v = IsVideoPassthrough();
  const bool a = IsAudioPassthrough();
  const bool transcoded = e && !v;
  const bool mapped = e && !a;
  const bool videoMetadata = v || !e;

  // The video's metadata goes before a transcode's rows come (and comes after they go): the tab
  // never holds both, whose heights together would grow the window.
  if (!videoMetadata) ShowVideoMetadata(false);
  SetFlag(videoInspectActive_, !e);
  SetFlag(videoTranscodeActive_, transcoded);
  SetFlag(videoPassthruActive_, e && v);
  SetFlag(editModeActive_, e);

  const auto show = [](const std::shared_ptr<Zell::DBaseView>& view, bool visible) {
    if (view) view->visible_ = visible;
  };
  show(videoTabHeaderTitle_(), !e);
  show(audioTabHeaderTitle_(), !e);
  show(videoPassthruFormat_(), !transcoded);
  show(videoTranscodeFormat_(), transcoded);
  show(videoModePopup_(), e);
  show(audioModePopup_(), e);
  show(programPopup_(), mapped);

  UpdateDeinterlaceDisclosure();
  ShowVideoGeometry();
  CloseDisclosure(kVideoCompressorDisclosure, !e || v);
  CloseDisclosure(kAudioFormatDisclosureButton, !mapped);

  // A transcoded track is exported through a ProRes compressor; one is made the first time.
  if (auto track = PresentationVideoTrack(); track && transcoded && !track->compressor()) {
    auto compressor = Zell::DCreate<MoxProResCompressor>();
    compressor->track = std::static_pointer_cast<MoxTrack>(track);
    track->compressor = compressor;
  }

  if (videoMetadata) ShowVideoMetadata(true);
  SetViewVisiblility("ColorSpaceDisplayInspect", !e);
  SetViewVisiblility("ColorSpacePopupEdit", e);
  // The variant going away is hidden first, so that the two are never shown together.
  if (e) {
    SetViewVisiblility("SubtitleLanguageInspect", false);
    SetViewVisiblility("SubtitleLanguageEdit", true);
  } else {
    SetViewVisiblility("SubtitleLanguageEdit", false);
    SetViewVisiblility("SubtitleLanguageInspect", true);
  }
  SetViewVisiblility("ContainerTypeDisplay", !e);
  SetViewVisiblility("ContainerTypePopup", e);
  SetViewVisiblility("ContainerMetadataAddButton", e);
  SetViewVisiblility("ContainerMetadataRemoveButton", e);
  SetViewVisiblility("TrimContainer", e);
  SetViewVisiblility("AudioTabHeaderEditOptions", e);

  SetViewEnabled(kAddAudioTrackButton, mapped);

  SetViewVisiblility("StaticProgramString", !mapped);
  SetViewVisiblility("SamplerateDisplayInspect", !mapped);
  SetViewVisiblility("SampleratePopupEdit", mapped);
  SetViewVisiblility("AudioTrackLanguageInspect", !e);
  SetViewVisiblility("AudioTrackLanguageEdit", e);
  SetViewVisiblility(kAudioFormatDisclosureButton, mapped);

  ColorModeLabels(e);

  auto document = CurrentDocument();
  if (auto toggle = editModeToggle_(); toggle && document) {
    showingEditMode_ = true;
    toggle->value_ = document->editMode() == kEditMode;
    showingEditMode_ = false;
  }

  BuildTrackChannelItems();
  if (auto presentation = presentation_(); e && presentation) {
    for (const auto& track : presentation->audioTracks()) ApplyAudioTrackRules(track);
  }

  channelSourcesChangable_ = mapped;
  channelSourcesLocked_ = !mapped;
}
