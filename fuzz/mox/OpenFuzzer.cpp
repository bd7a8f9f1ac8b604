// libFuzzer target for the media layer's open and index path: every input is written to a file (the
// reader opens local files only), opened, described and indexed to the end.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "mox/reader/CAssetReader2.h"

using namespace Quillmarsh::Mox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One file per fuzzing process, removed when it exits.
  static const struct InputFile {
    std::string path = "/tmp/tavrel-mox-fuzz-" + std::to_string(getpid()) + ".bin";
    ~InputFile() { std::remove(path.c_str()); }
  } input;
  const std::string& path = input.path;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  RObject<CString> s(new CString(path.c_str()));
  RObject<CAssetReader2> reader(new CAssetReader2);
  if (reader->Open(s.get()) == kOK) {
    RObject<CContainerReader> container(reader->GetContainerReader());
    RObject<CDictionary<CString, CByteArray>> metadata(container->GetProperties());
    for (long i = 0; i < reader->GetVideoMediaCount(); ++i) {
      RObject<CVideoIndexer> vi(reader->GetVideoIndexer(i));
      RObject<CVideoProperties> p(vi->GetProperties());
      CTimeCode tc;
      if (vi->GetFirstSampleTimeCode(tc) == kOK) tc.ToString(nullptr, ';');
    }
    for (long i = 0; i < reader->GetAudioMediaCount(); ++i) {
      RObject<CAudioIndexer> ai(reader->GetAudioIndexer(i));
      RObject<CAudioProperties> p(ai->GetProperties());
    }
    reader->WaitForIndexer(-1);
  }
  return 0;
}
