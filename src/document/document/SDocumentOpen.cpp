// Opening the document's file: its reader, its player and its two presentations.

#include "core/object/DCreate.h"
#include "core/util/Log.h"
#include "document/document/SDocument.h"
#include "mox/base/CString.h"
#include "mox/base/Status.h"
#include "playback/PlayerController.h"
#include "views/alert/DAlertXp.h"

namespace Mox = Quillmarsh::Mox;

Zell::DError SDocument::Open(const std::string& path) {
  Zell::DError error = Zell::DDocument::Open(path);
  if (error.Type() != Zell::DError::kNoError) return error;

  // A reader replaced by a second open no longer reports to this document.
  if (auto previous = AssetReader()) {
    for (const auto& context : indexingContexts_) {
      if (context->reader.get() == previous.get()) {
        RemoveIndexing(context.get());
        break;
      }
    }
  }
  auto reader = MoxPtr<Mox::CAssetReader2>::Create();
  SetAssetReader(reader);
  if (!reader) return Zell::DError(kNoMediaError);
  auto name = MoxPtr<Mox::CString>::Create(path.c_str());
  const Mox::Status status = reader->Open(name.get());
  if (status != Mox::kOK) {
    Zell::Log("failed to open asset reader for file: %s (%d)", path.c_str(), static_cast<int>(status));
    return Zell::DError(kNoMediaError);
  }

  MakeWindowControllers();

  auto inspect = Zell::DCreate<SPresentation>();
  if (auto asset = inspect->asset()) {
    const Zell::DError loaded = asset->LoadTracks(reader.get());
    if (loaded.Type() != Zell::DError::kNoError) {
      Zell::DAlertXp::ThrowErrorAlert("Error", loaded.Message(), loaded.RecoverySuggestion());
    }
  }
  auto edit = Zell::DCreate<SPresentation>();
  if (auto asset = edit->asset()) {
    asset->LoadTracks(reader.get());  // the inspect presentation has reported what is wrong
    asset->containerType = kExportContainerType;
  }

  editModeChanging.NotifyObservers();
  inspectPresentation = inspect;
  editPresentation = edit;
  // The player loads the unedited file first, whatever the mode.
  presentation = inspect;
  UpdateSecondaryAudio();
  UpdateSecondarySubtitles();
  LoadFileChapters(*reader);

  if (IndexerFinished(*reader)) {
    indexingProgress_.store(1.0);
  } else {
    RegisterIndexing(reader, nullptr);
  }
  // An added file may still be indexing too (the end of indexing is always posted, so none has
  // arrived yet).
  const bool indexing = AnyReaderIndexing();
  UpdatePresentationDurations(indexing);
  if (auto model = documentModel()) model->isIndexing = indexing;
  editModeChanged.NotifyObservers();
  return Zell::Dok;
}

std::shared_ptr<Zell::DWindowController> SDocument::CreatePlayer() { return Zell::DCreate<::PlayerController>(); }

void SDocument::MakeWindowControllers() {
  if (mainWindowController_()) return;
  auto player = CreatePlayer();
  if (!player) return;
  auto model = documentModel();
  player->SetObjectForKeyPath("DocumentModel", model);
  if (auto engine = std::dynamic_pointer_cast<PlayerControllerXp>(player))
    engine->SetDocument(As<Zell::DObject>(), model);
  // The document base points the controller at this document.
  mainWindowController_ = player;
  player->LoadWindow();
}
