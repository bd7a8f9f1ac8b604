// The document's chapters: those of the file, and the chapters menu.

#include <string>

#include "core/object/DCreate.h"
#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "media/tracks/MoxVideoTrack.h"
#include "mox/reader/CContainerReader.h"
#include "playback/PlayerControllerXp.h"

void SDocument::LoadFileChapters(const Quillmarsh::Mox::CAssetReader2& reader) {
  const MoxPtr<Quillmarsh::Mox::CContainerReader> container =
      MoxPtr<Quillmarsh::Mox::CContainerReader>::FromReturned(reader.GetContainerReader());
  if (!container || container->GetChapterCount() == 0) return;
  const auto track = CurrentVideoTrack();
  std::vector<std::shared_ptr<SChapter>> list;
  for (int32_t i = 0; i < container->GetChapterCount(); ++i) {
    auto chapter = Zell::DCreate<SChapter>();
    // Counted from the video's first time code, as a chapter the user adds is.
    if (auto timeCode = track ? track->FirstSampleTimeCode() : nullptr) {
      chapter->SetTimeCodeBase(timeCode->GetTimeCode().GetTime());
      chapter->timeCode = timeCode;
    }
    chapter->time = container->GetChapterTicks(i);
    chapter->title = container->GetChapterTitle(i);
    list.push_back(std::move(chapter));
  }
  // The container's order is by start already; the user's chapters join it in time order.
  chapters = list;
  RequestChapterImages();
}

void SDocument::BuildChaptersMenu(std::shared_ptr<Zell::DMenuItemBase> menu) {
  if (!menu) return;
  menu->ClearMenuItems();
  const auto list = chapters();
  if (list.empty()) {
    menu->AddMenuItemWithTitle(Zell::Localize("No Chapters"), std::string());
    return;
  }
  const std::weak_ptr<SDocument> weakSelf = As<SDocument>();
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& chapter = list[i];
    std::string title = chapter ? chapter->title() : std::string();
    if (title.empty()) title = Zell::Localize("Untitled");
    const std::string command = kJumpToChapterCommandPrefix + std::to_string(i);
    // The start as it is now: the menu is built anew each time it opens.
    const int64_t start = chapter ? chapter->time() : 0;
    SetAction(command, [weakSelf, start] {
      auto self = weakSelf.lock();
      if (auto player = self ? self->PlayerController() : nullptr) player->SeekToTicks(start);
    });
    menu->AddMenuItemWithTitle(title, command);
  }
}
