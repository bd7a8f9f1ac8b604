#pragma once
// The registration point of an interface that a higher library implements and a lower one calls:
// the provider registers itself and callers ask for it, held weakly, so that a provider that has
// gone is never called. The interface derives from DWeakRegistration<itself>. UI thread only.

#include <memory>

namespace Zell {

template <typename Interface>
class DWeakRegistration {
 public:
  // The registered provider; empty when none is registered or it has gone.
  static std::shared_ptr<Interface> Instance() { return Registered().lock(); }
  // Replaces the registration; an empty pointer removes it.
  static void SetInstance(std::weak_ptr<Interface> instance) { Registered() = std::move(instance); }

 protected:
  ~DWeakRegistration() = default;

 private:
  static std::weak_ptr<Interface>& Registered() {
    static std::weak_ptr<Interface> instance;
    return instance;
  }
};

}  // namespace Zell
