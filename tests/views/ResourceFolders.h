#pragma once
// The application's resource registry with the xml/ and images/ folders of a fresh temporary folder
// appended, so that images, image sets and fonts find what a test writes there. The application
// (with its Qt application) is made on first use and lives for the test program. The folders of
// earlier tests stay registered but are gone, so they hold nothing.

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

#include "app/application/DApp.h"
#include "app/resources/DAppResources.h"
#include "support/TemporaryFolder.h"

namespace tavrel::test {

class ResourceFolders {
 public:
  ResourceFolders() {
    auto resources = Zell::DAppRes();
    root_.MakeFolder("xml");
    root_.MakeFolder("images");
    if (resources) {
      resources->AddDirectory(root_.At("xml"));
      resources->AddDirectory(root_.At("images"));
    }
  }

  const TemporaryFolder& Root() const { return root_; }
  std::string Write(const std::string& relative, const std::string& contents) const {
    return root_.Write(relative, contents);
  }
  // A PNG of one colour at the resolution, in dots per inch, under images/.
  std::string WritePng(const std::string& name, int width, int height, QColor colour, double dpi = 96.0) const {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    const std::string path = root_.At("images/" + name);
    image.save(QString::fromStdString(path), "PNG");
    return path;
  }

 private:
  TemporaryFolder root_{"tavrel-views"};
};

}  // namespace tavrel::test
