#pragma once
// The container of an opened asset: its type tag is the container code ('mov ', 'mp4 ', 'mp2t', ...)
// and its properties are the container's metadata as UTF-8 text. For the QuickTime family FFmpeg's
// generic keys are renamed into the "com.apple.quicktime." namespace so that they round-trip on export.
// It also lists where the container's chapters start.
// Read-only after the open; any thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mox/base/CObject.h"
#include "mox/props/CPropertySet.h"
#include "mox/props/IProperties.h"

namespace Quillmarsh::Mox {

class CContainerReader : public CObject, public IProperties {
 public:
  static constexpr uint32_t kType = FourCC("ctnr");

  explicit CContainerReader(uint32_t containerCode) noexcept : CObject(containerCode) {}

  CDictionary<CString, CByteArray>* GetProperties() noexcept override { return metadata_.GetProperties(); }
  CString* GetPropertyValue(const char* key) noexcept override { return metadata_.GetPropertyValue(key); }
  uint32_t GetPropertyType(const char* key) noexcept override { return metadata_.GetPropertyType(key); }
  const char* GetPropertyDescription(const char* key) noexcept override {
    return metadata_.GetPropertyDescription(key);
  }
  Status GetProperty(const char* key, size_t n, void* bytes) noexcept override {
    return metadata_.GetProperty(key, n, bytes);
  }
  // The container of an opened file is read-only.
  Status SetProperty(const char*, size_t, const void*) noexcept override { return kErrUnsupported; }

  CPropertySet& Metadata() noexcept { return metadata_; }

  // The container's chapters: where each starts, in ticks (100 ns) from the start of the file's
  // media, in ascending order, and its title (UTF-8, empty without one).
  struct Chapter {
    int64_t ticks = 0;
    std::string title;
  };
  int32_t GetChapterCount() const noexcept { return int32_t(chapters_.size()); }
  int64_t GetChapterTicks(int32_t index) const noexcept {
    return index >= 0 && size_t(index) < chapters_.size() ? chapters_[size_t(index)].ticks : -1;
  }
  std::string GetChapterTitle(int32_t index) const {
    return index >= 0 && size_t(index) < chapters_.size() ? chapters_[size_t(index)].title : std::string();
  }
  void SetChapters(std::vector<Chapter> chapters) noexcept { chapters_ = std::move(chapters); }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CContainerReader() override = default;

 private:
  CPropertySet metadata_;
  std::vector<Chapter> chapters_;
};

}  // namespace Quillmarsh::Mox
