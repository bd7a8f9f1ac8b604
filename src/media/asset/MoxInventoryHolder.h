#pragma once
// Keeps the process's one codec inventory, in which the application's media-layer components are
// registered, for the life of the program. Asking for it before opening media makes sure it exists.
// The strong reference belongs to the framework's singleton manager, which releases it after the main
// loop. Any thread: the UI thread and the thumbnail worker may make the first request together.

#include <memory>

#include "core/object/DObject.h"
#include "media/base/MoxPtr.h"
#include "mox/inventory/CCodecInventory.h"

class MoxInventoryHolder : public Zell::DObject {
 public:
  MoxInventoryHolder();
  ~MoxInventoryHolder() override;

  // The process-wide holder, made on the first call; empty once the singleton manager released it.
  static std::shared_ptr<MoxInventoryHolder> Instance();
  // The holder's inventory, with no reference added (valid while the holder lives); null once released.
  static Quillmarsh::Mox::CCodecInventory* CodecInventory();

  Quillmarsh::Mox::CCodecInventory* Inventory() const { return inventory_.get(); }

 private:
  MoxPtr<Quillmarsh::Mox::CCodecInventory> inventory_;
};
