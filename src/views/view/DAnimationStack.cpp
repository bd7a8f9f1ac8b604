/*
 * Records view changes while a group is open and turns them into Qt property animations when it
 * closes. AddFrame and AddVisibility answer whether they took the change; on false the caller
 * applies it itself, after any running animation of that value has been stopped. Execute walks the
 * innermost group's entries in the order they were recorded and starts one animation for each that
 * still has a widget and something to change.
 */
#include "views/view/DAnimationStack.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "views/view/DAnimationGroup.h"
#include "views/view/DBaseView.h"

namespace Zell {
namespace {

// Animations are children of the widget they drive, named by what they hold, so that a direct
// change finds and stops them and they go with the widget.
constexpr const char* kOpacityAnimation = "tavrel-opacity-animation";
constexpr const char* kFrameAnimation = "tavrel-frame-animation";

// The animations were started with DeleteWhenStopped, so stopping one also disposes of it. The
// search covers direct children only, which leaves the animations of nested widgets running.
void StopAnimations(QWidget* widget, const char* name) {
  for (auto* animation :
       widget->findChildren<QPropertyAnimation*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) {
    animation->stop();
  }
}

// Stops a fade and takes the opacity back to full.
void StopFade(QWidget* widget) {
  // The animation stops first because removing the effect deletes the object it drives. An effect
  // of another kind is left on the widget.
  StopAnimations(widget, kOpacityAnimation);
  if (qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) widget->setGraphicsEffect(nullptr);
}

QPropertyAnimation* MakeAnimation(QObject* target, const QByteArray& property, QWidget* owner, const char* name,
                                  int milliseconds) {
  auto* animation = new QPropertyAnimation(target, property, owner);
  animation->setObjectName(QString::fromLatin1(name));
  animation->setDuration(milliseconds);
  animation->setEasingCurve(QEasingCurve::InOutCirc);
  return animation;
}

void PlayVisibility(QWidget* widget, bool visible, int milliseconds) {
  StopFade(widget);
  const double target = visible ? 1.0 : 0.0;
  if (widget->isHidden() && widget->parentWidget()) widget->show();
  auto* effect = new QGraphicsOpacityEffect(widget);
  // A fade covers the whole range, 0 to 1 when showing and 1 to 0 when hiding, even when it
  // replaces one that was halfway. Setting the start value here keeps the widget from being
  // painted at the wrong opacity first.
  effect->setOpacity(1.0 - target);
  widget->setGraphicsEffect(effect);
  auto* animation = MakeAnimation(effect, "opacity", widget, kOpacityAnimation, milliseconds);
  animation->setStartValue(1.0 - target);
  animation->setEndValue(target);
  QPointer<QWidget> guarded(widget);
  // Runs when the fade reaches its end. Stopping a fade midway emits no finished signal, so a
  // fade-out that has been replaced does not hide the widget later.
  QObject::connect(animation, &QPropertyAnimation::finished, widget, [guarded, visible] {
    if (!guarded) return;
    guarded->setGraphicsEffect(nullptr);
    if (!visible) guarded->hide();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlayFrame(QWidget* widget, const DRect& frame, int milliseconds) {
  StopAnimations(widget, kFrameAnimation);
  // The same rounding as direct placement, so the animation ends on exactly the geometry that
  // PlaceWidget would set.
  const QRect target = DBaseView::GeometryForFrame(frame);
  // Components that already match stay as they are: the geometry moves only where it differs.
  if (widget->geometry() == target) return;
  auto* animation = MakeAnimation(widget, "geometry", widget, kFrameAnimation, milliseconds);
  // Starts from where the widget is now, so a move that replaces a running one continues without a
  // jump.
  animation->setStartValue(widget->geometry());
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

std::vector<DAnimationStack::GroupHolder>& DAnimationStack::Groups() {
  static std::vector<GroupHolder> groups;
  return groups;
}

bool DAnimationStack::AddFrame(std::shared_ptr<DBaseView> view, const DRect& frame) {
  if (!view) return false;
  if (Groups().empty()) {
    // Left running, the animation would overwrite the caller's directly placed geometry at its
    // next step.
    if (QWidget* widget = view->Element()) StopAnimations(widget, kFrameAnimation);
    return false;
  }
  // The entry's shared pointer keeps the view alive until the group is popped. Several frames for
  // one view are all kept; when played, each stops the animation before it, so the last one wins.
  Groups().back().entries.push_back(Entry{std::move(view), frame, false, 'r'});
  return true;
}

bool DAnimationStack::AddVisibility(std::shared_ptr<DBaseView> view, bool visible) {
  if (!view) return false;
  if (Groups().empty()) {
    // Also drops the opacity effect, else a view shown directly would stay as faint as the
    // interrupted fade left it.
    if (QWidget* widget = view->Element()) StopFade(widget);
    return false;
  }
  Groups().back().entries.push_back(Entry{std::move(view), DRect(), visible, 'v'});
  return true;
}

void DAnimationStack::Execute() {
  if (Groups().empty()) return;
  const GroupHolder& holder = Groups().back();
  const double seconds = holder.group ? holder.group->Duration() : 0.0;
  // Seconds to whole milliseconds: 0.25 gives 250, and a negative duration counts as 0.
  const int milliseconds = static_cast<int>(std::lround(std::max(seconds, 0.0) * 1000.0));
  for (const Entry& entry : holder.entries) {
    QWidget* widget = entry.view ? entry.view->Element() : nullptr;
    // The view may have no widget by the time the group closes; its entry is then skipped.
    if (!widget) continue;
    if (entry.kind == 'v') {
      PlayVisibility(widget, entry.visible, milliseconds);
    } else if (entry.kind == 'r') {
      PlayFrame(widget, entry.frame, milliseconds);
    }
  }
}

void DAnimationStack::Push(DAnimationGroup* group) { Groups().push_back(GroupHolder{group, {}}); }

void DAnimationStack::Pop() {
  if (!Groups().empty()) Groups().pop_back();
}

size_t DAnimationStack::OpenGroups() { return Groups().size(); }

}  // namespace Zell
