/*
 * Turns BMFont XML into engine fonts. Both ways in, the scene component's Awake and the resource
 * loader, meet in ReadChars, which checks the glyph records and converts them to the engine's
 * bottom-up coordinates. Errors travel as GlyphDescriptionError: LoadFontResource catches and logs
 * them, while Awake lets them through. RegisterFontSupport connects both ways to the engine.
 */
#include "platform/CustomFontImportor.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/resources/resources.h"

namespace holdout {
namespace {

// Whole-text integer, surrounding blanks allowed; anything else is an error, so a
// malformed glyph never turns into a silent zero.
int IntAttr(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) throw GlyphDescriptionError(std::string("\"") + node.name() + "\" lacks \"" + name + "\"");
  std::string_view v = a.value();
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  // from_chars does not accept a leading plus sign, so it is taken off first.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  int out = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // All three tests are needed: a blank value, a number too large for int, and trailing text. "
  // +12 " gives 12, but "12px" fails because parsing stops before the "p".
  if (v.empty() || ec != std::errc() || end != v.data() + v.size())
    throw GlyphDescriptionError(std::string("attribute \"") + name + "\" is not an integer: \"" + a.value() + "\"");
  return out;
}

// pugixml answers a failed lookup with an empty node on which further lookups quietly find
// nothing; this turns a missing required element into an error at once.
pugi::xml_node Child(const pugi::xml_node& parent, const char* name) {
  pugi::xml_node n = parent.child(name);
  if (!n) throw GlyphDescriptionError(std::string("description lacks \"") + name + "\"");
  return n;
}

// load_buffer works on its own copy of the text, so the document does not depend on xml staying
// alive.
void Parse(pugi::xml_document& doc, const std::string& xml) {
  pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
  if (!r) throw GlyphDescriptionError(std::string("description does not parse: ") + r.description());
}

std::vector<engine::CharacterInfo> ReadChars(const pugi::xml_node& fontNode) {
  pugi::xml_node common = Child(fontNode, "common");
  const int w = IntAttr(common, "scaleW");
  const int h = IntAttr(common, "scaleH");
  // A zero or negative size would put every glyph at infinite texture coordinates.
  if (w <= 0 || h <= 0) throw GlyphDescriptionError("texture size must be positive");
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);

  std::vector<engine::CharacterInfo> out;
  for (pugi::xml_node g : Child(fontNode, "chars").children()) {
    // Skips nodes without attributes, such as comments and stray text; a node with some but not
    // all of them fails in IntAttr.
    if (!g.first_attribute()) continue;
    const int id = IntAttr(g, "id"), x = IntAttr(g, "x"), y = IntAttr(g, "y");
    const int width = IntAttr(g, "width"), height = IntAttr(g, "height");
    const int xoffset = IntAttr(g, "xoffset"), yoffset = IntAttr(g, "yoffset");
    const int xadvance = IntAttr(g, "xadvance");

    // Extents are sums of the attributes: computed wide, and refused when a glyph's
    // box or texture place does not fit the integers the font keeps.
    const long long bottom = static_cast<long long>(h) - y - height;
    // With h 256, y 10, height 20, xoffset 2, width 18 and yoffset 5: bottom is 226, maxX 20, minY
    // -25 and maxY -5.
    const long long maxX = static_cast<long long>(xoffset) + width;
    const long long minY = -static_cast<long long>(yoffset) - height;
    const auto fits = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
    // The negated yoffset is tested too, because INT_MIN has no positive counterpart in an int.
    if (!fits(bottom) || !fits(maxX) || !fits(minY) || !fits(-static_cast<long long>(yoffset)))
      throw GlyphDescriptionError("glyph " + std::to_string(id) + " has a size or place out of range");

    engine::CharacterInfo c;
    c.index = id;
    // The description measures y down from the top of the atlas, the texture rectangle up from the
    // bottom, hence bottom instead of y: 226 of 256 gives about 0.883.
    c.SetUvRect({static_cast<float>(x) / fw, static_cast<float>(bottom) / fh, static_cast<float>(width) / fw,
                 static_cast<float>(height) / fh});
    c.minX = xoffset;
    c.maxX = static_cast<int>(maxX);
    c.minY = static_cast<int>(minY);
    c.maxY = -yoffset;
    c.advance = xadvance;
    c.glyphWidth = width;
    c.glyphHeight = height;
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::vector<engine::CharacterInfo> ReadGlyphDescription(const std::string& xml) {
  pugi::xml_document doc;
  Parse(doc, xml);
  return ReadChars(Child(doc, "font"));
}

// A setting that is absent or not a string leaves its field as it was; Awake then decides whether
// both are there.
void CustomFontImportor::Configure(const nlohmann::json& settings) {
  engine::Resources* res = engine::Resources::Current();
  if (!res) return;
  if (auto it = settings.find("font"); it != settings.end() && it->is_string())
    font = engine::LoadFont(*res, it->get<std::string>());
  if (auto it = settings.find("textAsset"); it != settings.end() && it->is_string())
    textAsset = res->LoadText(it->get<std::string>());
}

void CustomFontImportor::Awake() {
  if (!font || !textAsset) {
    engine::Log::Error("请设置font和textAsset.");
    return;
  }
  // The description is read in full before the font is touched, so an exception cannot leave a
  // half-filled table.
  font->SetCharacterInfo(ReadGlyphDescription(*textAsset));
  engine::Log::Info("生成成功.");
}

std::shared_ptr<engine::Font> LoadBitmapFontText(const std::string& resourcePath, const std::string& xml) {
  pugi::xml_document doc;
  Parse(doc, xml);
  pugi::xml_node fontNode = Child(doc, "font");
  auto font = std::make_shared<engine::Font>();
  font->SetCharacterInfo(ReadChars(fontNode));
  font->name = resourcePath;
  pugi::xml_node info = fontNode.child("info");
  // Negative sizes mean "match the character height" in the format; the magnitude is the size.
  const int size = info.attribute("size").as_int(0);
  // std::abs is undefined for INT_MIN, so that value becomes INT_MAX; -32 becomes 32.
  font->baseSize = size == INT_MIN ? INT_MAX : std::abs(size);
  font->distanceField = info.attribute("sdf").as_int(0) != 0;
  if (font->distanceField) {
    // The baker records the field's reach in pixels and its value on the edge (0..255).
    font->distanceFieldSpread = info.attribute("sdfSpread").as_float(0.f);
    // Scales the edge value to 0..1; without the attribute it is 128 / 255, about 0.502.
    font->distanceFieldEdge = info.attribute("sdfOnEdge").as_float(128.f) / 255.f;
  }
  // Optional, unlike the glyph attributes: a missing or unreadable lineHeight gives 0.
  font->lineHeight = fontNode.child("common").attribute("lineHeight").as_int(0);

  // The atlas sits next to the description; resource paths carry no extension.
  std::string page = fontNode.child("pages").child("page").attribute("file").as_string();
  if (page.empty()) throw GlyphDescriptionError("description names no atlas page");
  // The page name is joined to the description's folder below, so a name with its own path is
  // refused.
  if (page.find('/') != std::string::npos || page.find('\\') != std::string::npos)
    throw GlyphDescriptionError("atlas page must sit next to its description: " + page);
  // Cuts the extension only; a dot in first place is kept, since cutting there would leave an
  // empty name.
  if (auto dot = page.find_last_of('.'); dot != std::string::npos && dot > 0) page.resize(dot);
  auto slash = resourcePath.find_last_of('/');
  // For resource "fonts/score" and page "score_0.png" the result is "fonts/score_0"; a resource
  // path without a slash gives the bare page name.
  font->texturePath = (slash == std::string::npos ? std::string() : resourcePath.substr(0, slash + 1)) + page;
  return font;
}

std::shared_ptr<engine::Font> LoadBitmapFontFile(const std::string& resourcePath, const std::string& file) {
  // Binary mode hands the bytes to the parser without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw GlyphDescriptionError("cannot read " + file);
  std::ostringstream s;
  s << in.rdbuf();
  return LoadBitmapFontText(resourcePath, s.str());
}

// An unresolved path returns null with no log line from here. Only GlyphDescriptionError is
// caught, so other exceptions, such as a failed allocation, reach the caller.
std::shared_ptr<engine::Font> LoadFontResource(engine::Resources& resources, std::string_view path) {
  auto file = resources.Resolve(path, {".fnt"});
  if (!file) return nullptr;
  try {
    return LoadBitmapFontFile(std::string(path), file->string());
  } catch (const GlyphDescriptionError& e) {
    engine::Log::Error("font " + std::string(path) + ": " + e.what());
    return nullptr;
  }
}

void RegisterFontSupport() {
  engine::ComponentRegistry::Register<CustomFontImportor>("CustomFontImportor");
  engine::SetFontLoader(&LoadFontResource);
}

}  // namespace holdout
