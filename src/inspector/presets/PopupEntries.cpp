/*
 * Builds menu entries as objects that carry different keys by kind. Title, separator and heading
 * entries go through AddTitleItem and have a tag and an enabled state; size and ratio entries set
 * their own keys and leave "Enabled" unset. MakeMenuItem takes no list and leaves placing the
 * entry to its caller.
 */
#include "inspector/presets/PopupEntries.h"

#include "core/object/DCreate.h"
#include "core/object/DObject.h"
#include "core/values/Convert.h"
#include "inspector/formatters/FormatterText.h"
#include "views/controls/DPopupXp.h"

namespace {

// The list and the caller share one object, so keys set through the returned pointer show in the
// listed entry.
std::shared_ptr<Zell::DObject> Append(Zell::DObjectVector& list) {
  auto entry = Zell::DCreate<Zell::DObject>();
  list.push_back(entry);
  return entry;
}

}  // namespace

void AddTitleItem(Zell::DObjectVector& list, const std::string& title, const std::string& tag, bool enabled) {
  auto entry = Append(list);
  entry->SetStringForKeyPath(Zell::DPopupXp::kItemTitle, title);
  entry->SetStringForKeyPath(kEntryTag, tag.empty() ? title : tag);
  entry->SetBoolForKeyPath(Zell::DPopupXp::kItemEnabled, enabled);
}

// The empty tag makes "Tag" the separator title too.
void AddSeparatorItem(Zell::DObjectVector& list) { AddTitleItem(list, Zell::DPopupXp::kSeparatorTitle, "", true); }

void AddHeadingItem(Zell::DObjectVector& list, const std::string& title) { AddTitleItem(list, title, "", false); }

// No "Tag" is set, so a chosen entry of this kind is known by its "Size".
void AddSizeItem(Zell::DObjectVector& list, const Zell::DSize& size, const std::string& name) {
  auto entry = Append(list);
  entry->SetStringForKeyPath(Zell::DPopupXp::kItemTitle, name);
  entry->SetSizeForKeyPath(kEntrySize, size);
}

// For 16 by 9 the title and tag are "16:9" and "Ratio" is about 1.778, while "Size" keeps the two
// exact parts. The height must not be 0 if the ratio is to be finite.
void AddRatioItem(Zell::DObjectVector& list, const Zell::DSize& ratio) {
  auto entry = Append(list);
  const std::string title = Zell::types::ToText(ratio.width) + ":" + Zell::types::ToText(ratio.height);
  entry->SetStringForKeyPath(Zell::DPopupXp::kItemTitle, title);
  entry->SetStringForKeyPath(kEntryTag, title);
  entry->SetDoubleForKeyPath(kEntryRatio, ratio.width / ratio.height);
  entry->SetSizeForKeyPath(kEntrySize, ratio);
}

// The text is rounded but "Ratio" is not: 2.387 is titled "2.39" and still stored as 2.387.
void AddRatioItem(Zell::DObjectVector& list, double ratio) {
  auto entry = Append(list);
  const std::string title = Zell::TwoDecimals(ratio);
  entry->SetStringForKeyPath(Zell::DPopupXp::kItemTitle, title);
  entry->SetStringForKeyPath(kEntryTag, title);
  entry->SetDoubleForKeyPath(kEntryRatio, ratio);
}

std::shared_ptr<Zell::DObject> MakeMenuItem(const std::string& title, const std::string& tag, bool enabled) {
  auto entry = Zell::DCreate<Zell::DObject>();
  entry->SetStringForKeyPath(Zell::DPopupXp::kItemTitle, title);
  entry->SetStringForKeyPath(kEntryTag, tag);
  entry->SetBoolForKeyPath(Zell::DPopupXp::kItemEnabled, enabled);
  return entry;
}
