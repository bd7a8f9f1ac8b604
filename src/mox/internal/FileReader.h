// Internal to the media layer, not part of its interface.
#pragma once
// The layer's own file input for FFmpeg: a local file read with POSIX calls behind a custom AVIOContext.
// It counts every byte it reads (per file and for the whole process, so that a benchmark can tell how
// much of a file an open reads), honours a stop flag on every read, and can pass over sample data
// without reading it: a demuxer whose sample table is in memory then walks its packets at no cost (their
// contents are undefined, their times, sizes and positions exact). One thread at a time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "mox/base/Status.h"

struct AVIOContext;

namespace Quillmarsh::Mox::Av {

class FileReader {
 public:
  // The buffer of the I/O context (FFmpeg's own file default), and the blocks a scan reads.
  static constexpr int kBuffer = 32 << 10;
  static constexpr size_t kScanBlock = size_t(4) << 20;

  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens a local file for reading.
  // stop may be null; when it becomes true, reads fail with AVERROR_EXIT.
  static Status Open(const char* path, const std::atomic<bool>* stop, std::unique_ptr<FileReader>& out);

  AVIOContext* Context() const { return io_; }
  int64_t Size() const { return size_; }
  // Bytes read from the file so far.
  int64_t BytesRead() const { return read_; }
  // From now on reads move the position without reading (the bytes handed out are undefined); for the
  // rest of the file's life, since what is buffered by then is undefined too.
  void SkipDataFromNowOn() { skip_ = true; }
  bool SkipsData() const { return skip_; }
  // For a scan from start to end: the file is read in blocks of kScanBlock (and the kernel told so),
  // however small the demuxer's reads. False when the block cannot be had (reads stay as they were).
  bool ReadInBlocks() noexcept;

  // Every byte every FileReader (and every other reader of the layer that counts) has read.
  static int64_t ProcessBytesRead();
  static void CountRead(int64_t bytes);

 private:
  FileReader() = default;
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  int fd_ = -1;
  AVIOContext* io_ = nullptr;
  const std::atomic<bool>* stop_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;  // of the next read
  int64_t read_ = 0;
  bool skip_ = false;
  std::unique_ptr<uint8_t[]> block_;  // ReadInBlocks: the last block read
  int64_t blockStart_ = 0;
  size_t blockLength_ = 0;

  int ReadAt(uint8_t* to, size_t n);
};

}  // namespace Quillmarsh::Mox::Av
