/*
 * Steps an enumerator over the format list and passes each code to the callback, until the list
 * ends, the callback returns false or an entry can't be read.
 */
#include "media/tables/ForEachMoxFormat.h"

#include "core/util/Log.h"
#include "media/base/MoxPtr.h"
#include "mox/base/CListEnumerator.h"

using namespace Quillmarsh::Mox;

void ForEachMoxFormat(CValueList<unsigned int>* list, std::function<bool(unsigned int)> callback) {
  if (!list || !callback) return;
  using Enumerator = CListEnumerator<CValue<unsigned int>>;
  auto enumerator = MoxPtr<Enumerator>::Create(list);
  if (!enumerator) return;
  MoxPtr<CValue<unsigned int>> current;
  while (enumerator->MoveNext()) {
    // A failed or null entry ends the walk instead of being skipped, so codes behind it don't
    // reach the callback.
    if (enumerator->GetCurrent(*&current) < 0 || !current) {
      Zell::Log("failed to get next format in format list");
      break;
    }
    if (!callback(current->Get())) break;
  }
}
