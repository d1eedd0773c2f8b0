/*
 * Holds the one shared map of idle objects, built on first use; looking up a count adds no sign.
 */
#include "battle/Pool.h"

namespace holdout {

std::map<std::string, std::deque<Pool::Entry>>& Pool::poolDic() {
  static std::map<std::string, std::deque<Entry>> dic;
  return dic;
}

size_t Pool::IdleCount(const std::string& sign) {
  auto it = poolDic().find(sign);
  return it == poolDic().end() ? 0 : it->second.size();
}

void Pool::ResetAll() { poolDic().clear(); }

}  // namespace holdout
