#pragma once
// Access to the generated media fixtures (scripts/make-fixtures.sh, run by CTest before these tests).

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

}  // namespace tavrel::test
