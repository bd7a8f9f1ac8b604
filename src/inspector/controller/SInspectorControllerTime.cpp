// The subtitle and time tabs: the language choices, the subtitle area, the trim row with its
// duration and image, and the chapters. The controller calls these when its views have loaded, when
// the subtitle tracks or the trim points change and from the command table.

#include <algorithm>
#include <limits>

#include "core/object/DCreate.h"
#include "core/util/DLocale.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "document/model/SChapter.h"
#include "document/model/SDocumentModel.h"
#include "inspector/controller/SInspectorController.h"
#include "media/tracks/MoxVideoTrack.h"

namespace {

constexpr const char* kNoSubtitleArea = "NoSubtitleArea";
constexpr const char* kSubtitleTable = "SubtitleTable";
constexpr const char* kTrimPlusButton = "TrimPlusButton";
constexpr const char* kTitleKey = "Title";
constexpr const char* kTimeKey = "Time";

// out less in, held within the 64-bit range.
std::int64_t DifferenceWithinRange(std::int64_t out, std::int64_t in) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(out, in, &difference)) return difference;
  return out > in ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

// --- Subtitles ---

void SInspectorController::FillAvailableLanguages() {
  Zell::DObjectVector languages;
  for (const std::string& text : Zell::DLocale::AvailableLocales()) {
    auto language = Zell::DCreate<Zell::DObject>();
    language->SetStringForKeyPath(kTitleKey, text);
    languages.push_back(language);
  }
  availableLanguages_ = languages;
}

void SInspectorController::UpdateSubtitleArea() {
  auto document = CurrentDocument();
  if (!document) return;
  auto model = document->documentModel();
  const bool none = !model || model->subtitleTracks().empty();
  SetViewVisiblility(kNoSubtitleArea, none);
  SetViewVisiblility(kSubtitleTable, !none);
}

// --- The trim ---

void SInspectorController::WatchTrim() {
  trimController_ = Zell::DCreate<Zell::DDataController>();
  Observe(std::string(kTrimController) + ".ArrangedObjectsCount", &SInspectorController::TrimCountChanged);
  AddObserver(Sharable(), "Presentation.TrimIn", [this] {
    RequestTrimImage();
    UpdateTrimDuration();
    ShowTrimRowOfTrim();
  });
  AddObserver(Sharable(), "Presentation.TrimOut", [this] {
    UpdateTrimDuration();
    ShowTrimRowOfTrim();
  });
  ShowTrimRowOfTrim();
}

bool SInspectorController::PresentationHasTrim() const {
  auto presentation = presentation_();
  return presentation && (presentation->trimIn() != 0 || presentation->trimOut() != SPresentation::kNoTrimOut);
}

void SInspectorController::ShowTrimRowOfTrim() {
  // The row stands for the trim the export applies: a trim that exists is always shown.
  if (PresentationHasTrim()) AddTrim();
}

void SInspectorController::ShowTrimRowOfPresentation() {
  auto trims = trimController_();
  if (!trims) return;
  // Another presentation: its own trim, or none.
  if (PresentationHasTrim()) {
    AddTrim();
  } else if (!trims->arrangedObjects().empty()) {
    trims->selection = Zell::DObjectVector();
    trims->arrangedObjects = Zell::DObjectVector();
  }
}

void SInspectorController::TrimCountChanged() {
  auto trims = trimController_();
  // One trim at most: the add button only while there is none.
  SetViewEnabled(kTrimPlusButton, !trims || trims->arrangedObjects().empty());
}

void SInspectorController::AddTrim() {
  auto trims = trimController_();
  if (!trims || !trims->arrangedObjects().empty()) return;
  auto trim = Zell::DCreate<Zell::DObject>();
  trims->ClearSelection();
  trims->Add(trim);
  trims->AddToSelection(trim);
}

void SInspectorController::RemoveTrim() {
  auto trims = trimController_();
  if (!trims) return;
  // Removing the row removes the trim: the export then writes the whole movie. The points go
  // first, so that no point left shows the row again.
  if (auto presentation = presentation_()) {
    presentation->trimIn = 0;
    presentation->trimOut = SPresentation::kNoTrimOut;
  }
  trims->selection = Zell::DObjectVector();
  trims->arrangedObjects = Zell::DObjectVector();
}

void SInspectorController::GoToTrimIn() {
  auto player = player_();
  if (auto presentation = presentation_(); player && presentation) player->SeekToTicks(presentation->trimIn());
}

void SInspectorController::GoToTrimOut() {
  auto player = player_();
  if (auto presentation = presentation_(); player && presentation) player->SeekToTicks(presentation->trimOut());
}

void SInspectorController::UpdateTrimDuration() {
  const std::int64_t in = AsInt64ForKeyPath("Presentation.TrimIn");
  std::int64_t out = AsInt64ForKeyPath("Presentation.TrimOut");
  // Without an out point the trim runs to the end, as the export counts it.
  if (out == SPresentation::kNoTrimOut) out = AsInt64ForKeyPath("Presentation.DurationTicks");
  trimDuration_ = DifferenceWithinRange(out, in);
}

void SInspectorController::RequestTrimImage() {
  const std::int64_t in = AsInt64ForKeyPath("Presentation.TrimIn");
  auto document = CurrentDocument();
  auto presentation = presentation_();
  auto track = PresentationVideoTrack();
  if (!document || !presentation || !track) return;
  // A pending request of the same key takes the newer time: quick changes cost one decode.
  document->QueueFrameImageRequest({presentation->frameImageKey, track->FromTicks(in)});
}

// --- Chapters ---

void SInspectorController::SetChapterTimeCodeBase(const std::shared_ptr<SChapter>& chapter,
                                                  const std::shared_ptr<MoxTimeCode>& timeCode) {
  if (chapter && timeCode) chapter->SetTimeCodeBase(timeCode->GetTimeCode().GetTime());
}

void SInspectorController::AddChapter() {
  auto player = player_();
  auto track = PresentationVideoTrack();
  auto document = CurrentDocument();
  if (!player || !track || !document) return;
  auto chapter = Zell::DCreate<SChapter>();
  auto timeCode = track->FirstSampleTimeCode();
  SetChapterTimeCodeBase(chapter, timeCode);
  chapter->timeCode = timeCode;
  chapter->time = player->CurrentPositionTicks();
  chapter->title = Zell::Localize("Untitled");
  // In time order; one at the time of others goes after them.
  auto list = document->chapters();
  const auto later = std::find_if(list.begin(), list.end(), [&](const std::shared_ptr<SChapter>& other) {
    return other && other->time() > chapter->time();
  });
  list.insert(later, chapter);
  document->chapters = list;
  document->QueueFrameImageRequest({chapter->uuid(), track->FromTicks(chapter->time())});
}

void SInspectorController::RemoveChapters() {
  auto document = CurrentDocument();
  if (!document) return;
  auto chapters = document->chaptersController();
  const auto selected = chapters ? chapters->selection() : Zell::DObjectVector();
  auto list = document->chapters();
  for (const auto& object : selected)
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::shared_ptr<SChapter>& chapter) { return chapter == object; }),
               list.end());
  document->chapters = list;
  if (auto current = document->chaptersController()) current->RemoveSelectedObjects();
}

void SInspectorController::GoToChapter(const std::shared_ptr<Zell::DObject>& chapter) {
  auto player = player_();
  if (chapter && player) player->SeekToTicks(chapter->AsInt64ForKeyPath(kTimeKey));
}
