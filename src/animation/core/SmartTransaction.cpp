/*
 * Ties one Begin to one Commit through object lifetime. The setters act on whichever transaction
 * is innermost, so each constructor calls Begin first; otherwise the values would land on an
 * enclosing transaction, or nowhere.
 */
#include "animation/core/SmartTransaction.h"

#include "animation/core/TimingFunction.h"
#include "animation/core/Transaction.h"

namespace DesktopAnimation {

SmartTransaction::SmartTransaction(double duration) {
  Transaction::Begin();
  Transaction::SetDuration(duration);
}

SmartTransaction::SmartTransaction(std::shared_ptr<TimingFunction> curve) {
  Transaction::Begin();
  Transaction::SetTimingFunction(std::move(curve));
}

SmartTransaction::SmartTransaction(bool disableActions) {
  Transaction::Begin();
  Transaction::SetDisableActions(disableActions);
}

SmartTransaction::SmartTransaction(bool disableActions, double duration, std::shared_ptr<TimingFunction> curve) {
  Transaction::Begin();
  Transaction::SetDisableActions(disableActions);
  Transaction::SetDuration(duration);
  Transaction::SetTimingFunction(std::move(curve));
}

// Commits whatever is innermost now, so a Begin made within the scope must be committed before it
// ends.
SmartTransaction::~SmartTransaction() { Transaction::Commit(); }

}  // namespace DesktopAnimation
