#pragma once
// The root of every framework object: it lives inside a std::shared_ptr and can hand out further
// owning pointers to itself. User-interface thread only.

#include <memory>
#include <string>
#include <vector>

namespace Zell {

class DSharable : public std::enable_shared_from_this<DSharable> {
 public:
  DSharable() = default;
  DSharable(const DSharable&) = delete;
  DSharable& operator=(const DSharable&) = delete;

  // Second-phase initialisation, run once the object is owned by its shared pointer.
  virtual void Init() {}
  virtual ~DSharable() = default;
  // Delivery of a notification to an observer that registered without a callback.
  virtual void ChangeNotification(std::shared_ptr<DSharable> sender, std::shared_ptr<DSharable> observed,
                                  const std::string& key);
  // 0 means no cycle; objects holding other objects override it.
  virtual int CheckForCircularReferences(std::vector<DSharable*>& visited, std::vector<DSharable*>& path);

  // An owning pointer to this object; empty (after DBreak) when no shared pointer owns it, as during
  // its constructor or destructor.
  std::shared_ptr<DSharable> Sharable();
  std::shared_ptr<const DSharable> Sharable() const;
};

}  // namespace Zell
