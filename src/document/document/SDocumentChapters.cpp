// The document's chapters menu.

#include <string>

#include "core/util/Localize.h"
#include "document/document/SDocument.h"
#include "playback/PlayerControllerXp.h"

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
