#include "app/screens/DScreenSet.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <algorithm>

#include "core/util/DSingletonManager.h"

namespace Zell {
namespace {

// Qt reports screens in device-independent pixels already (its own high-DPI scaling replaces the
// platform's dots-per-inch factors). It keeps them in whole units: a fractional size is rounded to
// the nearest unit, so 2560 x 1440 pixels at 144 dots per inch read as 1707 x 960.
DRect ToRect(const QRect& rect) { return DRect(rect.x(), rect.y(), rect.width(), rect.height()); }

}  // namespace

void DScreenSet::Init() {
  DObject::Init();
  screens_ = EnumerateScreens();
}

std::vector<std::shared_ptr<DScreen>> DScreenSet::EnumerateScreens() {
  std::vector<std::shared_ptr<DScreen>> screens;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return screens;
  for (QScreen* platformScreen : QGuiApplication::screens()) {
    auto screen = DCreate<DScreen>();
    const QRect geometry = platformScreen->geometry();
    screen->frame_ = ToRect(geometry);
    screen->usableFrame_ = ToRect(platformScreen->availableGeometry());
    screen->main_ = geometry.x() == 0 && geometry.y() == 0;
    screens.push_back(std::move(screen));
  }
  return screens;
}

std::shared_ptr<DScreen> DScreenSet::ScreenForFrame(const DRect& frame) const {
  double best = 0;
  std::shared_ptr<DScreen> result;
  for (const auto& screen : screens_) {
    const DRect s = screen->frame_();
    // Extents are clamped at zero: two negative extents must not multiply into a positive area
    // for a monitor the window does not touch.
    const double width = std::max(0.0, std::min(s.origin.x + s.size.width, frame.origin.x + frame.size.width) -
                                           std::max(s.origin.x, frame.origin.x));
    const double height = std::max(0.0, std::min(s.origin.y + s.size.height, frame.origin.y + frame.size.height) -
                                            std::max(s.origin.y, frame.origin.y));
    const double area = width * height;
    if (area > best) {
      best = area;
      result = screen;
    }
  }
  return result;
}

std::shared_ptr<DScreenSet> DScreens() {
  static std::weak_ptr<DScreenSet> remembered;
  static bool created = false;
  if (!created) {
    created = true;
    auto set = std::make_shared<DScreenSet>();
    remembered = set;
    DSingletonManager::Register(set);
    set->Init();
  }
  return remembered.lock();
}

}  // namespace Zell
