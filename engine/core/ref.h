#pragma once
// Intrusive reference counting. Objects start with no owner; a RefPtr takes one.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace eng {

class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) : refs_(0) {}
  Ref& operator=(const Ref&) { return *this; }
  virtual ~Ref() = default;

  void retain() { ++refs_; }
  void release() {
    if (--refs_ == 0) delete this;
  }
  int32_t referenceCount() const { return refs_; }

 private:
  int32_t refs_ = 0;
};

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  // Only towards a base: a holder of a base never turns into a holder of a derived class by
  // itself (that needs staticRef or dynamicRef, which say what they assume).
  template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
  RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
  ~RefPtr() {
    if (p_) p_->release();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }
  bool operator==(const T* o) const { return p_ == o; }
  void reset() { RefPtr().swap(*this); }
  void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

// make<T>(args...): a new object held by its first RefPtr.
template <class T, class... A>
RefPtr<T> make(A&&... args) {
  return RefPtr<T>(new T(std::forward<A>(args)...));
}

// A downcast the caller knows to hold.
template <class T, class U>
RefPtr<T> staticRef(const RefPtr<U>& p) {
  return RefPtr<T>(static_cast<T*>(p.get()));
}

template <class T, class U>
RefPtr<T> dynamicRef(const RefPtr<U>& p) {
  return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace eng
