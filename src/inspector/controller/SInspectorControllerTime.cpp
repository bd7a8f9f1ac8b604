// The subtitle and time tabs: the language choices, the subtitle area, the trim row with its
// duration and image, and the chapters. The controller calls these when its views have loaded, when
// the subtitle tracks or the trim points change and from the command table.

#include <QTimer>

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
    ShowTrimTimeCodes();
  });
  AddObserver(Sharable(), "Presentation.TrimOut", [this] {
    UpdateTrimDuration();
    ShowTrimRowOfTrim();
    ShowTrimTimeCodes();
  });
  Observe("Presentation.DurationTicks", &SInspectorController::ShowTrimTimeCodes);
  AddObserver(Sharable(), kTrimInTimeCode, [this] { TrimTimeCodeEdited(true); });
  AddObserver(Sharable(), kTrimOutTimeCode, [this] { TrimTimeCodeEdited(false); });
  ShowTrimRowOfTrim();
  ShowTrimTimeCodes();
}

std::shared_ptr<MoxTimeCode> SInspectorController::FrameTimeCode(std::int64_t ticks) const {
  auto track = PresentationVideoTrack();
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties;
  if (track) properties = track->VideoProperties();
  if (!properties || properties->GetFrameDuration() <= 0) return nullptr;
  // Frames of the track counted from its first, as "TicksTimecodeFormat" shows them.
  auto code = MoxVideoTrack::RateTimeCode(properties->GetTimeScale(), properties->GetFrameDuration());
  if (!code) return nullptr;
  const std::int64_t frames = track->FromTicks(ticks) / properties->GetFrameDuration();
  code->FromFrames(
      static_cast<std::int32_t>(std::clamp<std::int64_t>(frames, 0, std::numeric_limits<std::int32_t>::max())));
  auto object = Zell::DCreate<MoxTimeCode>();
  object->SetTimeCode(*code);
  return object;
}

bool SInspectorController::TicksOfFrameTimeCode(const std::shared_ptr<MoxTimeCode>& code, std::int64_t& ticks) const {
  auto track = PresentationVideoTrack();
  MoxPtr<Quillmarsh::Mox::CVideoProperties> properties;
  if (track) properties = track->VideoProperties();
  if (!code || !properties || properties->GetFrameDuration() <= 0) return false;
  ticks =
      track->ToTicks(static_cast<std::int64_t>(code->GetTimeCode().GetTotalFrames()) * properties->GetFrameDuration());
  return true;
}

void SInspectorController::ShowTrimTimeCodes() {
  auto presentation = presentation_();
  showingTrimTimeCodes_ = true;
  if (!presentation) {
    trimInTimeCode_ = nullptr;
    trimOutTimeCode_ = nullptr;
  } else {
    std::int64_t out = presentation->trimOut();
    // Without an out point the trim runs to the end.
    if (out == SPresentation::kNoTrimOut) out = presentation->durationTicks();
    trimInTimeCode_ = FrameTimeCode(presentation->trimIn());
    trimOutTimeCode_ = FrameTimeCode(out);
  }
  showingTrimTimeCodes_ = false;
}

void SInspectorController::TrimTimeCodeEdited(bool in) {
  if (showingTrimTimeCodes_) return;
  auto presentation = presentation_();
  std::int64_t ticks = 0;
  if (!presentation || !TicksOfFrameTimeCode(in ? trimInTimeCode_() : trimOutTimeCode_(), ticks)) return;
  if (in) {
    presentation->trimIn = ticks;
  } else {
    presentation->trimOut = ticks;
  }
  // The field shows the frame the point now names.
  ShowTrimTimeCodes();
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

void SInspectorController::WatchChapterTimes() {
  for (const auto& weak : watchedChapters_)
    if (auto chapter = weak.lock()) chapter->RemoveObserver(Sharable(), "Time");
  watchedChapters_.clear();
  auto document = CurrentDocument();
  if (!document) return;
  for (const auto& chapter : document->chapters()) {
    if (!chapter) continue;
    std::weak_ptr<SChapter> weak = chapter;
    chapter->AddObserver(Sharable(), kTimeKey, [this, weak] {
      if (auto changed = weak.lock()) ChapterTimeChanged(changed);
    });
    watchedChapters_.push_back(chapter);
  }
}

void SInspectorController::ChapterTimeChanged(const std::shared_ptr<SChapter>& chapter) {
  auto document = CurrentDocument();
  auto track = PresentationVideoTrack();
  if (document && track) document->QueueFrameImageRequest({chapter->uuid(), track->FromTicks(chapter->time())});
  // The order once the edit that moved it is over: the row's field is still handling its key.
  if (sortPending_) return;
  sortPending_ = true;
  QTimer::singleShot(0, [weak = weakSelf_] {
    if (auto self = weak.lock()) {
      self->sortPending_ = false;
      self->SortChapters();
    }
  });
}

void SInspectorController::SortChapters() {
  auto document = CurrentDocument();
  if (!document) return;
  auto list = document->chapters();
  const auto earlier = [](const std::shared_ptr<SChapter>& a, const std::shared_ptr<SChapter>& b) {
    return a && b && a->time() < b->time();
  };
  if (std::is_sorted(list.begin(), list.end(), earlier)) return;
  std::stable_sort(list.begin(), list.end(), earlier);
  document->chapters = list;
}

void SInspectorController::GoToChapter(const std::shared_ptr<Zell::DObject>& chapter) {
  auto player = player_();
  if (chapter && player) player->SeekToTicks(chapter->AsInt64ForKeyPath(kTimeKey));
}
