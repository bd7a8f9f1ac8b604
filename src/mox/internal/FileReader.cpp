#include "mox/internal/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mox/internal/AvStatus.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace Quillmarsh::Mox::Av {

namespace {
std::atomic<int64_t> processBytes{0};
}

int64_t FileReader::ProcessBytesRead() { return processBytes.load(std::memory_order_relaxed); }

void FileReader::CountRead(int64_t bytes) {
  if (bytes > 0) processBytes.fetch_add(bytes, std::memory_order_relaxed);
}

FileReader::~FileReader() {
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  if (fd_ >= 0) ::close(fd_);
}

Status FileReader::Open(const char* path, const std::atomic<bool>* stop, std::unique_ptr<FileReader>& out) {
  if (!path || !*path) return kErrInvalidArg;
  std::unique_ptr<FileReader> r(new (std::nothrow) FileReader);
  if (!r) return kErrOutOfMemory;
  r->stop_ = stop;
  // Not blocking: opening a pipe must not wait for a writer (it is then refused as no file).
  r->fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (r->fd_ < 0) return StatusFromAv(AVERROR(errno));
  struct stat st;
  if (fstat(r->fd_, &st) != 0) return StatusFromAv(AVERROR(errno));
  if (S_ISDIR(st.st_mode)) return StatusFromAv(AVERROR(EISDIR));
  if (!S_ISREG(st.st_mode)) return kErrDecoder;  // nothing of a known length to read
  r->size_ = st.st_size;
  auto* buffer = static_cast<uint8_t*>(av_malloc(size_t(kBuffer)));
  if (!buffer) return kErrOutOfMemory;
  r->io_ = avio_alloc_context(buffer, kBuffer, 0, r.get(), &FileReader::ReadPacket, nullptr, &FileReader::Seek);
  if (!r->io_) {
    av_free(buffer);
    return kErrOutOfMemory;
  }
  out = std::move(r);
  return kOK;
}

bool FileReader::ReadInBlocks() noexcept {
  if (block_) return true;
  block_.reset(new (std::nothrow) uint8_t[kScanBlock]);
  if (!block_) return false;
  if (fd_ >= 0) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

// n bytes (at most) at the position, from the file; short only at its end.
int FileReader::ReadAt(uint8_t* to, size_t n) {
  for (;;) {
    const ssize_t got = ::pread(fd_, to, n, off_t(position_));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return AVERROR(errno);
    read_ += got;
    CountRead(got);
    return int(got);
  }
}

int FileReader::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* r = static_cast<FileReader*>(opaque);
  if (r->stop_ && r->stop_->load(std::memory_order_relaxed)) return AVERROR_EXIT;
  if (size <= 0) return 0;
  if (r->position_ >= r->size_) return AVERROR_EOF;
  const size_t want = size_t(std::min<int64_t>(size, r->size_ - r->position_));
  if (r->skip_) {
    r->position_ += int64_t(want);
    return int(want);
  }
  int got = 0;
  if (r->block_ && want < kScanBlock) {
    const bool inside = r->position_ >= r->blockStart_ && r->position_ < r->blockStart_ + int64_t(r->blockLength_);
    if (!inside) {
      r->blockStart_ = r->position_;
      r->blockLength_ = 0;
      const int n = r->ReadAt(r->block_.get(), std::min<size_t>(kScanBlock, size_t(r->size_ - r->position_)));
      if (n < 0) return n;
      r->blockLength_ = size_t(n);
    }
    const size_t offset = size_t(r->position_ - r->blockStart_);
    got = int(std::min(want, r->blockLength_ - offset));
    std::memcpy(buffer, r->block_.get() + offset, size_t(got));
  } else {
    got = r->ReadAt(buffer, want);
    if (got < 0) return got;
  }
  if (got == 0) return AVERROR_EOF;
  r->position_ += got;
  return got;
}

int64_t FileReader::Seek(void* opaque, int64_t offset, int whence) {
  auto* r = static_cast<FileReader*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return r->size_;
  int64_t to = offset;
  if (whence == SEEK_CUR)
    to = r->position_ + offset;
  else if (whence == SEEK_END)
    to = r->size_ + offset;
  else if (whence != SEEK_SET)
    return AVERROR(EINVAL);
  if (to < 0) return AVERROR(EINVAL);
  r->position_ = to;
  return to;
}

}  // namespace Quillmarsh::Mox::Av
