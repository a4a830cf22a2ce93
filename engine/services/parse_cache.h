#pragma once
// The checked, parsed form of a descriptor or layout text, kept by file name together with the
// text it came from. Screens purge and register their sheets, armatures and layouts again each
// time they open; a text seen before is then not parsed again. The whole text is compared, so a
// file that changed on disk is parsed afresh, and only successful parses are kept (one per name).

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace eng {

template <class T>
class ParseCache {
 public:
  // The parsed form of `text` read as `name`, or null when it has not been kept.
  std::shared_ptr<const T> find(const std::string& name, const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.first == text ? it->second.second : nullptr;
  }
  void keep(const std::string& name, const std::string& text, std::shared_ptr<const T> parsed) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[name] = {text, std::move(parsed)};
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::pair<std::string, std::shared_ptr<const T>>> entries_;
};

}  // namespace eng
