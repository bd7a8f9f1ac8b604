#include "mox/internal/QuickTimeBoxes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "mox/internal/FileReader.h"

namespace Quillmarsh::Mox::Av::qt {

File::File(const char* path, bool writable)
    : fd_(path ? ::open(path, writable ? O_RDWR | O_CLOEXEC | O_NOFOLLOW : O_RDONLY | O_CLOEXEC) : -1) {}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

uint64_t File::Size() const {
  struct stat st;
  return fd_ >= 0 && fstat(fd_, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
}

bool File::Read(uint64_t pos, void* to, size_t n) const {
  if (fd_ < 0) return false;
  const ssize_t got = ::pread(fd_, to, n, off_t(pos));
  FileReader::CountRead(got);
  return got == ssize_t(n);
}

bool File::Write(uint64_t pos, const void* from, size_t n) const {
  return fd_ >= 0 && ::pwrite(fd_, from, n, off_t(pos)) == ssize_t(n);
}

bool Buffer::Read(uint64_t pos, void* to, size_t n) const {
  if (pos > bytes_.size() || n > bytes_.size() - pos) return false;
  std::memcpy(to, bytes_.data() + pos, n);
  return true;
}

bool ReadBox(const Source& f, uint64_t pos, uint64_t limit, Box& box) {
  uint8_t h[16];
  if (pos + 8 > limit || !f.Read(pos, h, 8)) return false;
  uint64_t size = Be32(h);
  box.type = Be32(h + 4);
  box.begin = pos;
  box.content = pos + 8;
  if (size == 1) {
    if (pos + 16 > limit || !f.Read(pos + 8, h + 8, 8)) return false;
    size = Be64(h + 8);
    box.content = pos + 16;
  } else if (size == 0) {
    size = limit - pos;
  }
  if (size < box.content - pos || size > limit - pos) return false;
  box.end = pos + size;
  return true;
}

bool FindChild(const Source& f, uint64_t from, uint64_t end, uint32_t type, Box& out) {
  int guard = 0;
  for (uint64_t pos = from; pos < end && guard < 100000; ++guard) {
    Box b;
    if (!ReadBox(f, pos, end, b)) return false;
    if (b.type == type) {
      out = b;
      return true;
    }
    if (b.end <= pos) return false;
    pos = b.end;
  }
  return false;
}

bool FindPath(const Source& f, Box parent, std::initializer_list<uint32_t> path, Box& out) {
  for (uint32_t type : path) {
    if (!FindChild(f, parent.content, parent.end, type, parent)) return false;
  }
  out = parent;
  return true;
}

bool ReadTrackHeader(const Source& f, const Box& trak, uint32_t& trackId, uint32_t& handler) {
  Box tkhd, hdlr;
  uint8_t h[24];
  if (!FindPath(f, trak, {Type("tkhd")}, tkhd) || tkhd.end - tkhd.content < 24 || !f.Read(tkhd.content, h, 24))
    return false;
  // Version 1 headers have 64-bit creation and modification times before the id.
  trackId = h[0] == 1 ? Be32(h + 20) : Be32(h + 12);
  if (!FindPath(f, trak, {Type("mdia"), Type("hdlr")}, hdlr) || hdlr.end - hdlr.content < 12 ||
      !f.Read(hdlr.content, h, 12))
    return false;
  handler = Be32(h + 8);
  return true;
}

bool FindSampleEntry(const Source& f, const Box& trak, SampleEntryPath& out) {
  // stsd: version and flags, entry count, then the first sample description.
  return FindPath(f, trak, {Type("mdia")}, out.mdia) && FindPath(f, out.mdia, {Type("minf")}, out.minf) &&
         FindPath(f, out.minf, {Type("stbl")}, out.stbl) && FindPath(f, out.stbl, {Type("stsd")}, out.stsd) &&
         ReadBox(f, out.stsd.content + 8, out.stsd.end, out.entry);
}

namespace {

// QuickTime numbers the labels we name 1 to 18 as we do; Left and Right Total differ.
constexpr struct {
  int32_t ours;
  uint32_t quickTime;
} kRenumberedLabels[] = {{33, 38}, {34, 39}};

}  // namespace

int32_t LabelFromQuickTime(uint32_t label) {
  if (label >= 1 && label <= 18) return int32_t(label);
  for (const auto& l : kRenumberedLabels)
    if (l.quickTime == label) return l.ours;
  return 0;
}

uint32_t QuickTimeLabel(int32_t label) {
  if (label >= 1 && label <= 18) return uint32_t(label);
  for (const auto& l : kRenumberedLabels)
    if (l.ours == label) return l.quickTime;
  return 0;  // unused
}

}  // namespace Quillmarsh::Mox::Av::qt
