/*
 * Ties a stack entry to a scope. Playing comes before popping because Execute reads the top of the
 * stack.
 */
#include "views/view/DAnimationGroup.h"

#include "views/view/DAnimationStack.h"

namespace Zell {

DAnimationGroup::DAnimationGroup(double duration) : duration_(duration) { DAnimationStack::Push(this); }

DAnimationGroup::~DAnimationGroup() {
  DAnimationStack::Execute();
  DAnimationStack::Pop();
}

}  // namespace Zell
