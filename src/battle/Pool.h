#pragma once
// Pool: idle objects kept under a text sign (the signs used are class names), so
// what is used briefly and often is not rebuilt each time. Taking under a sign lends
// the object returned earliest, or makes a new one when the sign has none idle.
// Static holder, emptied at World teardown (pooled objects may hold scene objects).
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace holdout {

class Pool {
 public:
  // The earliest returned idle object under sign, removed from the pool; a new T when
  // the sign has none. An idle object of another class than T is still removed, and
  // none is returned.
  template <typename T>
  static std::shared_ptr<T> GetItemByClass(const std::string& sign) {
    auto it = poolDic().find(sign);
    if (it == poolDic().end()) return std::make_shared<T>();
    Entry e = std::move(it->second.front());
    it->second.pop_front();
    if (it->second.empty()) poolDic().erase(it);
    if (e.type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(e.item);
  }

  // Puts item at the back of sign's idle list. Nothing checks that it is not already
  // there.
  template <typename T>
  static void Recover(const std::string& sign, std::shared_ptr<T> item) {
    poolDic()[sign].push_back(Entry{std::move(item), std::type_index(typeid(T))});
  }

  // Idle objects under sign.
  static size_t IdleCount(const std::string& sign);
  static void ResetAll();

 private:
  struct Entry {
    std::shared_ptr<void> item;
    std::type_index type;
  };
  static std::map<std::string, std::deque<Entry>>& poolDic();
};

}  // namespace holdout
