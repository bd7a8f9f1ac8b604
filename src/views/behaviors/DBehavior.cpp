#include "views/behaviors/DBehavior.h"

namespace Zell {

DBehavior::DBehavior() = default;

DBehavior::~DBehavior() = default;

void DBehavior::Init() {
  DBaseView::Init();
  SetDoubleForKeyPath(kWidth, 0.0);
  SetDoubleForKeyPath(kHeight, 0.0);
}

}  // namespace Zell
