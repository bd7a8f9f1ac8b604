#pragma once
// The Qt half of every view: it holds the view's widget (which the concrete view creates and hands
// to SetElement; none until then) and keeps it in step with the portable properties: the widget is
// a plain child of the parent view's widget, placed with setGeometry at "Frame" (no Qt layout inside
// a view tree), shown and hidden with "Visible", and given the cursor, background, drop acceptance
// and tool tip. Frame and visibility changes go through the animation stack while an animation
// group is open. Also the toolkit's static Qt helpers. The header names widget types only by
// declaration (the widget is held through its DPlatformView handle), so that the portable halves of
// the controls, which derive from it, compile without Qt Widgets. UI thread only.

#include <QPointer>
#include <QRect>
#include <QtCore/qnamespace.h>

#include <optional>
#include <string>
#include <vector>

#include "views/view/DBaseViewXp.h"

class QColor;
class QCursor;
class QWidget;
struct QMetaObject;

namespace Zell {

class DViewQtEventProxy;

class DBaseView : public DBaseViewXp {
 public:
  DBaseView();
  // Deletes the widget when it still exists; later, when the view goes while its widget is inside
  // one of its own event handlers.
  ~DBaseView() override;

  // The child's widget becomes a child of this view's widget, shown when the child is visible.
  void AddChild(std::shared_ptr<DObject> child, int index) override;
  // The child's widget leaves this view's widget as well.
  void RemoveChild(std::shared_ptr<DObject> child) override;
  void DidChangeProperty(const DProperty& property) override;
  DPlatformView GetPlatformView() override { return element_; }
  // Appends the local file paths of the drop in progress; true when the drop brought at least one.
  // Outside a drop there are none.
  bool GetDropFiles(std::vector<std::string>& files) override;
  void SetDropHandled(bool handled) override;

  QWidget* Element() const;
  // The widget a platform handle carries, or null.
  static QWidget* WidgetOf(const DPlatformView& view);

  // "Arrow", "PointingHand" (also "Hand") and "None"; the empty name gives none (the widget's default); any
  // other name is unexpected and gives none too.
  static std::optional<QCursor> CursorForName(const std::string& name);
  // By the first character: l/n left, r right, c centre, j justify; anything else left.
  static Qt::Alignment TextAlignmentForJustification(const std::string& justification);
  // Each component times 255, truncated toward zero and reduced to its low 8 bits.
  static QColor ConvertToQColor(const DColor& color);
  // Depth-first below the parent, children in order: the first widget of that object name.
  static QWidget* FindVisualChildByName(QWidget* parent, const std::string& name);
  // Depth-first below the parent, children in order: the first widget of the Qt class T (or one
  // derived from it).
  template <typename T>
  static T* FindVisualChildByType(QWidget* parent) {
    return static_cast<T*>(FindVisualChildOfClass(parent, T::staticMetaObject));
  }
  static QWidget* FindVisualChildOfClass(QWidget* parent, const QMetaObject& type);

  // The widget geometry of a frame, in whole units; negative sizes become 0.
  static QRect GeometryForFrame(const DRect& frame);
  static void PlaceWidget(QWidget* widget, const DRect& frame);

 protected:
  // Installs the view's widget and brings it up to date with the properties. Call it from Init or
  // later: the widget's event proxy needs the view's shared pointer.
  void SetElement(QWidget* element);
  // Whether "BackgroundColor" applies: a plain container widget, not a control.
  virtual bool ElementIsPanel() const;

 private:
  void ApplyCursor();
  void ApplyBackground();

  DPlatformView element_;  // always a widget, or none
  QPointer<DViewQtEventProxy> proxy_;
};

}  // namespace Zell
