#include "views/controls/DRadioButtonXp.h"

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "views/controls/ControlValues.h"

namespace Zell {

void DRadioButtonXp::ButtonClicked() {
  if (!enabled_()) return;
  // Observers and the command may release the view; it stays alive to the end of the click.
  auto self = Sharable();
  click_.NotifyObservers();
  if (auto application = DAppIfCreated()) application->PerformCommand(As<DObject>(), command_());
  // Over disagreeing objects the button counts as off.
  const bool on = value_() && !value_.MultipleValues();
  SetOverMultipleValues(value_, radioGroup_().empty() ? !on : true);
}

}  // namespace Zell
