// The document's indexing state: the progress of its file's reader and of the added audio files'
// readers, reported on their indexing threads, and the end of indexing, delivered on the UI thread
// when the last of them is done.

#include <algorithm>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "document/document/SDocument.h"
#include "views/alert/DAlertXp.h"

namespace Mox = Quillmarsh::Mox;

bool SDocument::IsIndexing() const {
  auto model = documentModel();
  return model && model->isIndexing();
}

double SDocument::IndexingProgress() const { return indexingProgress_.load(); }

void SDocument::UpdatePresentationDurations(bool indexing) {
  if (auto inspect = inspectPresentation()) inspect->UpdateDuration(indexing);
  if (auto edit = editPresentation()) edit->UpdateDuration(indexing);
}

void SDocument::UpdateSecondaryAudio() {
  auto model = documentModel();
  if (!model) return;
  const auto assets = model->secondaryAudio();

  // A file that was taken away no longer counts; a new one that is still indexing reports too.
  std::vector<IndexingContext*> removed;
  for (const auto& context : indexingContexts_) {
    if (context->asset && std::find(assets.begin(), assets.end(), context->asset) == assets.end()) {
      removed.push_back(context.get());
    }
  }
  for (auto* context : removed) RemoveIndexing(context);
  for (const auto& asset : assets) {
    auto reader = asset ? asset->Reader() : MoxPtr<Mox::CAssetReader2>();
    if (reader && !HasIndexingFor(reader.get()) && !IndexerFinished(*reader)) RegisterIndexing(reader, asset);
  }
  const bool indexing = AnyReaderIndexing();

  Zell::DError error = Zell::Dok;
  if (auto inspect = inspectPresentation()) error = inspect->SecondaryAudioChanged(assets, indexing);
  if (auto edit = editPresentation()) {
    Zell::DError editError = edit->SecondaryAudioChanged(assets, indexing);
    if (editError.Type() != Zell::DError::kNoError) error = editError;
  }
  if (error.Type() != Zell::DError::kNoError) {
    Zell::DAlertXp::ThrowErrorAlert("Audio Error", error.Message(), error.RecoverySuggestion());
  }
  model->isIndexing = indexing;
}

void SDocument::InstallProgressFunction(Mox::CAssetReader2& reader, IndexingContext* context) {
  reader.SetProgressFunction(&SDocument::IndexerProgressCallback, context);
}

void SDocument::RegisterIndexing(MoxPtr<Mox::CAssetReader2> reader, std::shared_ptr<MoxAsset> asset) {
  if (!reader) return;
  auto context = std::make_unique<IndexingContext>();
  context->document = weakSelf_;
  context->owner = this;
  context->reader = reader;
  context->asset = std::move(asset);
  context->id = nextIndexingId_++;
  IndexingContext* registered = context.get();
  {
    std::lock_guard lock(indexingMutex_);
    indexingContexts_.push_back(std::move(context));
  }
  StoreLeastProgress();
  // Outside the mutex: a reader that has just finished reports its end from inside this call.
  InstallProgressFunction(*reader, registered);
}

void SDocument::RemoveIndexing(IndexingContext* context) {
  // Waits for a report that is running, so the registration is not used after this.
  if (context->reader) context->reader->SetProgressFunction(nullptr, nullptr);
  std::unique_ptr<IndexingContext> removed;
  {
    std::lock_guard lock(indexingMutex_);
    auto it = std::find_if(indexingContexts_.begin(), indexingContexts_.end(),
                           [context](const auto& candidate) { return candidate.get() == context; });
    if (it == indexingContexts_.end()) return;
    removed = std::move(*it);
    indexingContexts_.erase(it);
  }
  StoreLeastProgress();
  // removed goes here, outside the mutex: it may hold the last reference to an added file.
}

void SDocument::RemoveAllIndexing() {
  while (!indexingContexts_.empty()) RemoveIndexing(indexingContexts_.back().get());
}

bool SDocument::HasIndexingFor(const Mox::CAssetReader2* reader) const {
  return std::any_of(indexingContexts_.begin(), indexingContexts_.end(),
                     [reader](const auto& context) { return context->reader.get() == reader; });
}

bool SDocument::AnyReaderIndexing() const {
  return std::any_of(indexingContexts_.begin(), indexingContexts_.end(),
                     [](const auto& context) { return !context->finished; });
}

void SDocument::IndexerProgressCallback(double progress, int32_t state, void* context) {
  auto* registration = static_cast<IndexingContext*>(context);
  // The owner is not touched once it has begun to go: its destruction removes every registration,
  // waiting for this call, before any of its members goes.
  if (!registration || registration->document.expired()) return;
  registration->owner->IndexingProgressChanged(*registration, progress, state);
}

void SDocument::StoreLeastProgress() {
  std::lock_guard lock(indexingMutex_);
  double least = 1.0;
  for (const auto& context : indexingContexts_) least = std::min(least, context->progress.load());
  indexingProgress_.exchange(least);
}

void SDocument::IndexingProgressChanged(IndexingContext& context, double progress, int32_t state) {
  context.progress.store(progress);
  // The least of all, so that the progress shown never jumps between readers.
  StoreLeastProgress();
  if (state != Mox::CAssetReader2::kProgressDone) return;
  auto application = Zell::DAppIfCreated();
  if (!application) return;
  // Always posted: the end may be reported from inside the registration on the UI thread.
  application->AsyncInvokeFunction([document = context.document, id = context.id] {
    if (auto self = document.lock()) self->IndexingFinished(id);
  });
}

void SDocument::IndexingFinished(uint64_t id) {
  auto it = std::find_if(indexingContexts_.begin(), indexingContexts_.end(),
                         [id](const auto& context) { return context->id == id; });
  // A file taken away in the meantime has been accounted for by UpdateSecondaryAudio.
  if (it == indexingContexts_.end() || (*it)->finished) return;
  (*it)->finished = true;
  if (AnyReaderIndexing()) return;
  UpdatePresentationDurations(false);
  if (auto model = documentModel()) model->isIndexing = false;
}
