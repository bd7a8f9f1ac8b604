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
