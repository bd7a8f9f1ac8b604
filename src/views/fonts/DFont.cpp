#include "views/fonts/DFont.h"

#include <QFont>
#include <QGuiApplication>

#include <cmath>

#include "app/application/QStringConversion.h"
#include "core/properties/DProperty.h"
#include "core/values/Convert.h"

namespace Zell {
namespace {

// A product meant to be whole (10 x 0.9) can come out a hair above or below it; the slack keeps the
// rounding of control sizes from taking one step too many.
constexpr double kRoundingSlack = 1e-9;

struct MessageFontOverride {
  QString family;
  double size = 0.0;
};

MessageFontOverride& Override() {
  static MessageFontOverride value;
  return value;
}

// Qt's application font is the desktop's user-interface font; without a GUI application, Qt's default.
QFont SystemMessageFont() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
}

}  // namespace

DFont::DFont() = default;
DFont::~DFont() = default;

QString DFont::MessageFontFamily() {
  if (!Override().family.isEmpty()) return Override().family;
  return SystemMessageFont().family();
}

double DFont::MessageFontSize() {
  if (Override().size > 0.0) return Override().size;
  const QFont font = SystemMessageFont();
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * 96.0 / 72.0;
}

void DFont::SetMessageFont(const QString& family, double size) {
  Override().family = family;
  Override().size = size > 0.0 ? size : 0.0;
}

void DFont::InitAsControlFont(DControlSize size, DFontStyle /*style*/) {
  const double message = MessageFontSize();
  switch (size) {
    case DControlSize::Normal: size_ = message; break;
    case DControlSize::Small: size_ = std::ceil(message * 0.9 - kRoundingSlack); break;
    case DControlSize::Mini: size_ = std::floor(message * 0.8 + kRoundingSlack); break;
  }
}

void DFont::InitAsControlFontWithSize(double size, DFontStyle /*style*/) { size_ = size; }

void DFont::DidChangeProperty(const DProperty& property) {
  DFontXp::DidChangeProperty(property);
  if (property.Key() != kControlSize) return;
  const double message = MessageFontSize();
  switch (types::convert<DControlSize>(controlSize_())) {
    case DControlSize::Normal: size_ = message; break;
    case DControlSize::Small: size_ = message * 0.9; break;
    case DControlSize::Mini: size_ = message * 0.8; break;
  }
}

QFont DFont::PlatformFont() const {
  QFont font(PlatformFontFamily());
  if (size_() > 0.0) font.setPointSizeF(size_() * 72.0 / 96.0);
  font.setBold((styleFlags_() & kBold) != 0);
  font.setItalic((styleFlags_() & kItalic) != 0);
  return font;
}

QString DFont::PlatformFontFamily() const {
  if (family_() == kControlFamily) return MessageFontFamily();
  return ToQString(family_());
}

}  // namespace Zell
