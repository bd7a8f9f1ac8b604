#pragma once
// What a player asks of its document beyond its properties: the indexing state and the durations
// it estimates while indexing. The document implements it; its library sits above the player's, so
// the player reaches it through this interface alone. UI thread only.

namespace Tavrel {

class IPlayerDocument {
 public:
  virtual ~IPlayerDocument() = default;

  // True while any of the document's readers is still indexing.
  virtual bool IsIndexing() const = 0;
  // How far indexing has come, 0.0 to 1.0 (1.0 when it is done).
  virtual double IndexingProgress() const = 0;
  // Refreshes the presentations' durations from the readers; estimated while indexing.
  virtual void UpdatePresentationDurations(bool estimated) = 0;
};

}  // namespace Tavrel
