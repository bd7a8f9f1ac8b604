#pragma once
// A reference-counted singly linked list of CValue<T>, in insertion order. The node layout is part of
// the interface: the list enumerator, compiled into callers, walks the nodes itself. Filled by its
// maker, then read-only.

#include <cstdint>
#include <new>

#include "mox/base/CValue.h"

namespace Quillmarsh::Mox {

template <class T>
struct CValueListNode {
  CValue<T>* value;  // one reference held by the list
  CValueListNode* next;
};

template <class T>
class CValueList : public CObject {
 public:
  static constexpr uint32_t kType = FourCC("vlst");
  using Element = CValue<T>;
  using Node = CValueListNode<T>;

  CValueList() noexcept : CObject(kType) {}

  const Node* GetHead() const noexcept { return head_; }
  int32_t GetCount() const noexcept { return count_; }

  Status Add(T value) noexcept {
    Node* node = new (std::nothrow) Node{nullptr, nullptr};
    if (!node) return kErrOutOfMemory;
    node->value = new CValue<T>(value);
    if (!node->value) {
      delete node;
      return kErrOutOfMemory;
    }
    (tail_ ? tail_->next : head_) = node;
    tail_ = node;
    ++count_;
    return kOK;
  }

  bool Contains(T value) const noexcept {
    for (const Node* n = head_; n; n = n->next)
      if (n->value->Get() == value) return true;
    return false;
  }

  bool IsType(uint32_t type) const noexcept override { return type == kType || CObject::IsType(type); }

 protected:
  ~CValueList() override {
    for (Node* n = head_; n;) {
      Node* next = n->next;
      n->value->Release();
      delete n;
      n = next;
    }
  }

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int32_t count_ = 0;
};

}  // namespace Quillmarsh::Mox
