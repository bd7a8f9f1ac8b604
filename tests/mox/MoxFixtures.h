#pragma once
// Access to the generated media fixtures (scripts/make-fixtures.sh, run by CTest before these tests).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mox/base/RObject.h"
#include "mox/reader/CAssetReader2.h"

namespace tavrel::test {

inline std::string FixturePath(const std::string& name) {
  const char* dir = std::getenv("TAVREL_FIXTURE_DIR");
#ifdef TAVREL_DEFAULT_FIXTURE_DIR
  if (!dir) dir = TAVREL_DEFAULT_FIXTURE_DIR;
#endif
  return std::string(dir ? dir : "fixtures") + "/" + name;
}

// ffprobe's whole output of the arguments on a fixture; empty when it failed.
inline std::string ProbedFixture(const std::string& name, const std::string& arguments) {
  const std::string command = "ffprobe -v error " + arguments + " '" + FixturePath(name) + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// mediainfo's text of an --Inform template (such as "Video;%ScanOrder%") on a fixture, without its
// line end; empty when it failed.
inline std::string MediaInfoOfFixture(const std::string& name, const std::string& inform) {
  const std::string command = "mediainfo '--Inform=" + inform + "' '" + FixturePath(name) + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Opens a fixture; empty when it cannot be opened.
inline Quillmarsh::Mox::RObject<Quillmarsh::Mox::CAssetReader2> OpenFixture(const std::string& name) {
  using namespace Quillmarsh::Mox;
  RObject<CString> path(new CString(FixturePath(name).c_str()));
  return RObject<CAssetReader2>(CAssetReader2::Create(path.get()));
}

// Writes a small text file into the test's temporary folder and returns its path.
inline std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

}  // namespace tavrel::test
