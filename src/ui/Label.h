#pragma once
// Label: a Text whose look comes from the UI kit's one text style table
// ("UI/Common/TextStyles": style name -> Text settings such as font, fontSize,
// color, outlineColor, outlineWidth), so every screen writes titles, body text,
// numbers and captions alike. Template settings: "style" (the table entry), then
// any Text setting, which wins over the style's. Views bind it as a Text.
#include <string>

#include "engine/ui/graphic.h"

namespace holdout {

class Label final : public engine::ui::Text {
 public:
  static constexpr const char* kStyleTable = "UI/Common/TextStyles";

  const std::string& style() const { return style_; }
  void Configure(const nlohmann::json& settings) override;

 private:
  std::string style_;
};

}  // namespace holdout
