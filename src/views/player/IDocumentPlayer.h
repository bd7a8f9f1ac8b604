#pragma once
// What a document asks of its player. The player controller implements it and is the document's
// main window controller; the document finds it there by this interface alone, so its commands work
// the same with any player, a stand-in one included. UI thread only.

#include <cstdint>

namespace Tavrel {

class IDocumentPlayer {
 public:
  virtual ~IDocumentPlayer() = default;

  // Moves the position to the time in ticks (100 ns), dropping the transport requests still waiting;
  // true when the seek itself waits behind a running seek or start.
  virtual bool SeekToTicks(int64_t ticks) = 0;
};

}  // namespace Tavrel
