#include "views/controls/DCheckboxXp.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "views/controls/ControlValues.h"

namespace Zell {

void DCheckboxXp::ButtonClicked() {
  if (!enabled_()) return;
  // Observers and the command may release the view; it stays alive to the end of the click.
  auto self = Sharable();
  SetOverMultipleValues(value_, value_.MultipleValues() || value_() == 0 ? 1 : 0);
  click_.NotifyObservers();
  if (auto application = DAppIfCreated()) application->PerformCommand(As<DObject>(), command_());
}

}  // namespace Zell
