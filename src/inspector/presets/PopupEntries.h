#pragma once
// The entries of the inspector's pop-up menus: plain objects with the dynamic keys the pop-up reads
// ("Title", "Enabled"; a "---" title is a separator) and those the inspector reads back from the
// chosen entry ("Tag", "Size", "Ratio"). Each builder appends one new entry. UI thread only.

#include <memory>
#include <string>

#include "core/values/DSize.h"
#include "core/values/ValueTypes.h"

namespace Zell {
class DObject;
}  // namespace Zell

// A short identifying text; a frame size or a ratio as a width and height pair; width over height.
inline constexpr const char* kEntryTag = "Tag";
inline constexpr const char* kEntrySize = "Size";
inline constexpr const char* kEntryRatio = "Ratio";

// "Title", "Tag" (the title when the tag is empty) and "Enabled".
void AddTitleItem(Zell::DObjectVector& list, const std::string& title, const std::string& tag, bool enabled);
// A separator: "---", enabled.
void AddSeparatorItem(Zell::DObjectVector& list);
// A heading of a group: a disabled item of the title.
void AddHeadingItem(Zell::DObjectVector& list, const std::string& title);
// "Title" = name, "Size" = the size.
void AddSizeItem(Zell::DObjectVector& list, const Zell::DSize& size, const std::string& name);
// "Title" and "Tag" = "w:h" in general notation ("16:9"), "Ratio" = w / h, "Size" = (w, h).
void AddRatioItem(Zell::DObjectVector& list, const Zell::DSize& ratio);
// "Title" and "Tag" = the ratio with two decimals ("1.85"), "Ratio" = the ratio; no "Size".
void AddRatioItem(Zell::DObjectVector& list, double ratio);
// A new entry with the three values as they are (an empty tag stays empty).
std::shared_ptr<Zell::DObject> MakeMenuItem(const std::string& title, const std::string& tag, bool enabled);
