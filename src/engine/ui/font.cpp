#include "engine/ui/font.h"

namespace engine {

void Font::SetCharacterInfo(std::vector<CharacterInfo> chars) {
  chars_ = std::move(chars);
  byCode_.clear();
  for (size_t i = 0; i < chars_.size(); ++i) byCode_.emplace(chars_[i].index, i);
}

const CharacterInfo* Font::Find(int codePoint) const {
  auto it = byCode_.find(codePoint);
  return it == byCode_.end() ? nullptr : &chars_[it->second];
}

}  // namespace engine
