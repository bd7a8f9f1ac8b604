#include "views/alert/DAlert.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/application/PlainText.h"
#include "core/object/DChangeBatch.h"
#include "views/view/DBaseView.h"
#include "views/window/DWindow.h"

namespace Zell {
namespace {

// Sizes of the standard alert, in 1/96 inch.
constexpr int kMargin = 13;
constexpr int kGap = 10;
constexpr int kButtonGap = 15;
constexpr int kIconSize = 32;
constexpr int kTextWidth = 380;
constexpr int kButtonWidth = 80;
constexpr int kMinimumHeight = 140;
constexpr int kWidth = 450;

DAlert::ModalRunner& Runner() {
  static DAlert::ModalRunner runner;
  return runner;
}

QLabel* TextLabel(const std::string& text, const char* name) {
  auto* label = new QLabel(QString::fromStdString(text));
  // Alert texts often carry what a file or a server said: never read as markup.
  ShowPlainText(label);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMaximumWidth(kTextWidth);
  return label;
}

}  // namespace

DAlert::DAlert() = default;

DAlert::~DAlert() = default;

void DAlert::SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

void DAlert::Run() {
  if (AlertsAreDisabled()) return;
  auto* content = new QWidget;
  content->setMinimumHeight(kMinimumHeight);
  content->setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(kGap);

  auto* top = new QHBoxLayout;
  top->setSpacing(kGap);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("Icon"));
  icon->setFixedSize(kIconSize, kIconSize);
  const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_CustomBase, QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
  if (GetStyle() >= kInformation && GetStyle() <= kError) {
    icon->setPixmap(QApplication::style()->standardIcon(pixmaps[GetStyle()]).pixmap(kIconSize, kIconSize));
  }
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(kGap);
  texts->addWidget(TextLabel(Message(), "Message1"));
  texts->addWidget(TextLabel(InformativeText(), "Message2"));
  top->addLayout(texts, 1);
  column->addLayout(top);
  column->addStretch(1);

  auto* row = new QHBoxLayout;
  row->setSpacing(kButtonGap);
  row->addStretch(1);
  const auto titles = ButtonTitles().empty() ? std::vector<std::string>{"OK"} : ButtonTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    auto* button = new QPushButton(PlainButtonTitle(titles[i]));
    button->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    button->setMinimumWidth(kButtonWidth);
    if (i == 0) {
      button->setMaximumWidth(kButtonWidth);
      button->setDefault(true);
    }
    // Every button closes the alert, also one that has no completion to call.
    std::weak_ptr<DAlert> weak = std::static_pointer_cast<DAlert>(Sharable());
    const std::string title = titles[i];
    QObject::connect(button, &QPushButton::clicked, button, [weak, title, i] {
      auto alert = weak.lock();
      if (!alert) return;
      alert->answered_ = true;
      alert->SetPressedButton(static_cast<int>(i));
      alert->CloseCustom();
      if (alert->GetCompletion()) alert->GetCompletion()(title);
    });
    row->addWidget(button);
  }
  column->addLayout(row);
  RunContent(content);
}

bool DAlert::RunCustom(std::shared_ptr<DBaseView> view) {
  if (!view) return false;
  if (AlertsAreDisabled()) return true;
  QWidget* element = view->Element();
  if (!element) return false;
  DBaseView::PlaceWidget(element, view->frame_());
  // The content places its own children: without a size of its own the dialog's layout, which
  // takes its content's size, would make the dialog 0 x 0.
  element->setMinimumSize(element->size());
  const bool shown = RunContent(element);
  // The view keeps its widget: the dialog that held it goes with the next run.
  element->setParent(nullptr);
  return shown;
}

bool DAlert::RunContent(QWidget* content) {
  auto parent = ParentWindow();
  QWidget* owner = parent && parent->visible_() ? parent->GetPlatformWindow() : nullptr;
  dialog_ = std::make_unique<QDialog>(owner);
  dialog_->setWindowTitle(PlainWindowTitle(Title()));
  auto* layout = new QVBoxLayout(dialog_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  // Not resizable: the size of its content.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  answered_ = false;
  SetPressedButton(-1);
  // Kept alive for the modal run: a completion may drop the caller's last reference.
  auto self = Sharable();
  {
    // An alert is often run from inside a notification: the windows behind it go on refreshing.
    DChangeBatchSuspension suspension;
    if (Runner()) {
      Runner()(*dialog_);
    } else {
      dialog_->exec();
    }
    dialog_->hide();
  }
  // The close box (or Escape) answers too: with the empty text, never silently.
  if (!answered_ && GetCompletion()) GetCompletion()(std::string());
  return true;
}

bool DAlert::StopCustom() {
  if (dialog_) dialog_->hide();
  return true;
}

}  // namespace Zell
