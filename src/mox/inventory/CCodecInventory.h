#pragma once
// The record of which FFmpeg components the application relies on are present. Made once per process
// by the program and filled by AddTavrelComponentDependancies; readers refuse media whose components
// are missing. Read-only after the check; any thread.

#include <string>
#include <vector>

#include "mox/base/CObject.h"

namespace Quillmarsh::Mox {

class CCodecInventory : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("cinv");

  CCodecInventory() noexcept : CObject(kType) {}

  // True once the check has run on this inventory.
  bool IsChecked() const noexcept { return checked_.load(std::memory_order_acquire); }
  // Names of the missing components, as "decoder:h264", "demuxer:mov", ...
  std::vector<std::string> GetMissingComponents() const;
  bool IsMissing(const char* component) const noexcept;
  // How many times the process-wide check has run (it runs once).
  static int GetCheckCount() noexcept;

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CCodecInventory() override = default;

 private:
  friend Status AddTavrelComponentDependancies(CCodecInventory*) noexcept;
  std::atomic<bool> checked_{false};
  std::vector<std::string> missing_;  // written once before checked_ is set
};

// Checks that the demuxers, decoders, encoders, filters, parsers and libass the application needs
// exist, records the missing ones in inventory and installs the layer's FFmpeg log hook. FFmpeg 5 needs
// no registration; the check itself runs once per process (concurrent first calls are safe) and every
// later call copies its result. kErrInvalidArg for a null inventory.
Status AddTavrelComponentDependancies(CCodecInventory* inventory) noexcept;

}  // namespace Quillmarsh::Mox
