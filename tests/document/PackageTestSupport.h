#pragma once
// What the store package tests share: the application with empty preferences, a folder for the
// package and its sources, images to put into chapters, and the md5sum command as the checksum
// oracle.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/application/DApp.h"
#include "app/application/DApplication.h"
#include "app/preferences/DPreferences.h"
#include "core/object/DCreate.h"
#include "document/model/SChapter.h"
#include "document/package/SiTunesStorePackageSettings.h"
#include "document/package/SiTunesStorePackager.h"
#include "support/TemporaryFolder.h"
#include "views/images/DImage.h"

namespace tavrel::test {

// The application, made once, with every setting cleared.
inline std::shared_ptr<Zell::DPreferences> FreshPreferences() {
  if (!Zell::DApp()) return nullptr;
  auto preferences = Zell::DPrefs();
  if (preferences) preferences->Clear();
  return preferences;
}

// A picture of one colour with a gradient, so that its JPEG is not trivial.
inline std::shared_ptr<Zell::DImage> ChapterImage(QColor colour) {
  QImage picture(64, 36, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixelColor(x, y, colour.lighter(100 + x + y));
  auto image = Zell::DCreate<Zell::DImage>();
  image->SetImage(picture);
  return image;
}

inline std::shared_ptr<SChapter> Chapter(const std::string& title, int64_t frame, std::shared_ptr<Zell::DImage> image) {
  auto chapter = Zell::DCreate<SChapter>();
  chapter->title = title;
  auto code = Zell::DCreate<MoxTimeCode>();
  Quillmarsh::Mox::CTimeCode value(2500, 100, 25, false);
  value.FromFrames(frame);
  code->SetTimeCode(value);
  chapter->timeCode = code;
  if (image) chapter->image = image;
  return chapter;
}

// The md5sum command's digest of the file; "" when it cannot run.
inline std::string Md5Sum(const std::string& path) {
  const std::string command = "md5sum '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char digest[33] = {};
  const bool read = fscanf(pipe, "%32s", digest) == 1;
  pclose(pipe);
  return read ? std::string(digest) : std::string();
}

// Settings as the dialog leaves them when everything is filled in, and a writer with them whose
// chosen path is <folder>/<name>.itmsp.
class PackageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FreshPreferences());
    settings = Zell::DCreate<Tavrel::SiTunesStorePackageSettings>();
    settings->providerName = std::string("Quillmarsh");
    settings->locale = std::string("en_US");
    settings->titleLocale = std::string("en_US");
    settings->movieName = std::string("My Film.mov");
    writer = Zell::DCreate<Tavrel::SiTunesStorePackager>();
    writer->InitializeWithSettings(std::string(), settings);
  }

  // The writer's path, its cleared package folder and a movie of the bytes in it.
  void MakePackage(const std::string& name, const std::string& movieBytes) {
    writer->SetPath(root.At(name + ".itmsp"));
    ASSERT_TRUE(writer->RemoveOldPackageFolder());
    if (!writer->MovieFilePath().empty()) std::ofstream(writer->MovieFilePath(), std::ios::binary) << movieBytes;
  }
  std::string InPackage(const std::string& name) const { return writer->PackageFolderPath() + "/" + name; }
  std::string SourceFile(const std::string& name, const std::string& bytes) const {
    return root.Write("sources/" + name, bytes);
  }
  std::shared_ptr<Tavrel::SiTunesStorePackageAsset> DataFile(Tavrel::SiTunesStorePackageAsset::DataFileType type,
                                                             const std::string& path, const std::string& locale) {
    auto entry = Zell::DCreate<Tavrel::SiTunesStorePackageAsset>();
    entry->fileType = type;
    entry->path = path;
    entry->locale = locale;
    return entry;
  }

  TemporaryFolder root{"tavrel-store-package"};
  std::shared_ptr<Tavrel::SiTunesStorePackageSettings> settings;
  std::shared_ptr<Tavrel::SiTunesStorePackager> writer;
};

}  // namespace tavrel::test
