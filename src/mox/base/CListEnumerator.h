#pragma once
// Walks a CValueList: holds the list (one reference), the current and the previous node. The first
// MoveNext lands on the first element; once past the last element it stays there and answers false.
// One thread at a time.

#include "mox/base/CValueList.h"
#include "mox/base/RObject.h"

namespace Quillmarsh::Mox {

template <class E>
struct ListOf;
template <class T>
struct ListOf<CValue<T>> {
  using type = CValueList<T>;
};

template <class E>
class CListEnumerator : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("lenm");
  using List = typename ListOf<E>::type;
  using Node = typename List::Node;

  // Borrows list (null gives an enumerator over nothing) and keeps a reference of its own.
  explicit CListEnumerator(List* list) noexcept : CObject(kType), list_(AddRef(list)) {}

  Status Reset() noexcept {
    current_ = nullptr;
    previous_ = nullptr;
    return kOK;
  }

  bool MoveNext() noexcept {
    if (!current_ && !previous_) {
      current_ = list_ ? list_->GetHead() : nullptr;
    } else if (current_) {
      previous_ = current_;
      current_ = current_->next;
    }
    return current_ != nullptr;
  }

  // The current element with one added reference; kErrNoCurrent when there is none.
  Status GetCurrent(RObject<E>& out) noexcept {
    if (!current_) {
      out.SafeRelease();
      return kErrNoCurrent;
    }
    out.SafeAcquire(current_->value);
    return kOK;
  }
  Status GetCurrent(E*& out) noexcept {
    out = current_ ? AddRef(current_->value) : nullptr;
    return out ? kOK : kErrNoCurrent;
  }
  // The current element with one added reference, or null.
  E* Current() noexcept { return current_ ? AddRef(current_->value) : nullptr; }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CListEnumerator() override {
    if (list_) list_->Release();
  }

 private:
  List* list_;
  const Node* current_ = nullptr;
  const Node* previous_ = nullptr;
};

}  // namespace Quillmarsh::Mox
