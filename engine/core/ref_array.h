/*
 * Keeps an ordered vector of RefPtr, so storing an element retains it, and erasing it, clearing or
 * destroying the array releases it. Index access hands out raw pointers that borrow the array's
 * reference, so they need a RefPtr of their own to outlive the element's removal.
 */
#pragma once
// The engine's object array: an ordered list that holds one reference to each element.

#include <cstddef>
#include <vector>

#include "engine/core/ref.h"

namespace eng {

template <class T>
class RefArray : public Ref {
 public:
  using value_type = RefPtr<T>;

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* at(size_t i) const { return items_.at(i).get(); }
  T* operator[](size_t i) const { return items_[i].get(); }
  void push_back(RefPtr<T> p) { items_.push_back(std::move(p)); }
  void insert(size_t i, RefPtr<T> p) {
    items_.insert(items_.begin() + static_cast<long>(i), std::move(p));
  }
  void erase(size_t i) { items_.erase(items_.begin() + static_cast<long>(i)); }
  // Drops only the first match, so a duplicate stays. The erase may release the last reference and
  // delete the object.
  bool remove(const T* p) {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].get() == p) {
        erase(i);
        return true;
      }
    }
    return false;
  }
  void clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  std::vector<RefPtr<T>>& items() { return items_; }
  const std::vector<RefPtr<T>>& items() const { return items_; }

 private:
  std::vector<RefPtr<T>> items_;
};

}  // namespace eng
