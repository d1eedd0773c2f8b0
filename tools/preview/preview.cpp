// holdout_preview: renders templates offscreen to a PNG, optionally inside a map
// seen from its home or battle placement, with the player's gun in hand, after some
// seconds of animation. Run with --help for the options.
#include <SDL.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/register_engine.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/resources.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/renderables.h"
#include "tools/preview/placement.h"

namespace {

using engine::GameObject;
using engine::vec3;

// Printed to stdout by --help and to stderr when the command line is rejected. The defaults quoted
// in it are plain text, so a change in Options has to be repeated here by hand.
constexpr const char* kUsage = R"(holdout_preview: render templates to a PNG

  --assets DIR          resource root (default: assets)
  --out FILE            PNG to write (default: preview.png)
  --size WxH            pixels (default: 640x1136)
  --map NAME            instantiate Prefabs/Maps/NAME first
  --placement P         home | battle | free (default: battle with a map, else free)
  --camera x,y,z,pitch,yaw   a free camera instead of the map's (fov with --fov)
  --fov DEG             field of view of the free camera (default 50)
  --player PATH         the player rig template (default Prefabs/Player; "none" for no rig)
  --gun MODEL           the gun in hand (a gunconfig Model; default the first row's)
  --gun-state STATE     arms animator state (default the family's idle)
  --flash               fire the muzzle flash just before the capture
  --aim x,y             front sight offset from the screen centre (layout units)
  --add PATH[@x,y,z[,yaw[,scale]]]   instantiate a template there (repeatable)
  --state STATE         play this animator state on every added template's root
  --phase F             spread added animators over F of their state (default 0)
  --times a,b,...       start the added animators at these normalised times instead
  --walk SPEED          move added templates along their forward axis (units/s)
  --replay SECONDS      reactivate added templates this often (pooled effects)
  --seconds S           game time to run before the capture (default 0.5)
  --bench N             after the capture, draw N more frames and print the time per frame
  --montage OUT COLS IN...   tile PNGs into one image (half size) and exit
)";

struct Added {
  std::string path;
  vec3 position{0.f};
  float yaw = 0.f;
  float scale = 1.f;
  engine::ObjectRef object;
};

// An empty map, gun, gunState or state means the option was not given. The std::optional members
// tell a missing option from one given as zeros.
struct Options {
  std::string assets = "assets";
  std::string out = "preview.png";
  glm::ivec2 size{640, 1136};
  std::string map;
  std::string placement;
  std::optional<std::array<float, 5>> camera;
  float fov = 50.f;
  std::string player = "Prefabs/Player";
  std::string gun;
  std::string gunState;
  bool flash = false;
  std::optional<glm::vec2> aim;
  std::vector<Added> added;
  // Without a state, phase and times have no effect, because Run leaves the added animators alone.
  std::string state;
  float phase = 0.f;
  std::vector<float> times;
  float walk = 0.f;
  float replay = 0.f;
  float seconds = 0.5f;
  int bench = 0;
};

// Converts each cell with strtof, which yields 0 for text it can't read, so callers check only how
// many values came back. "1,,2" gives 1, 0, 2; an empty string gives an empty list.
std::vector<float> Numbers(const std::string& text) {
  std::vector<float> out;
  std::string cell;
  std::stringstream in(text);
  while (std::getline(in, cell, ',')) out.push_back(std::strtof(cell.c_str(), nullptr));
  return out;
}

// "0，0.05，0.22": the gun table writes its vectors with full-width commas.
vec3 TableVector(const std::string& text) {
  // The three UTF-8 bytes of the full-width comma, matched as a unit so that another character
  // sharing the first byte is copied through unchanged.
  const std::string wide = "\xEF\xBC\x8C";
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, wide.size(), wide) == 0) {
      plain += ',';
      i += wide.size();
    } else {
      plain += text[i++];
    }
  }
  std::vector<float> v = Numbers(plain);
  // Missing components become 0 and extra ones are dropped, so the three reads below are valid for
  // an empty cell too.
  v.resize(3, 0.f);
  return {v[0], v[1], v[2]};
}

// A repeated option overwrites the earlier value, except --add, which appends. Returning false
// makes main print the usage and exit with 2; --help and a missing value end the process from in
// here.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value, so the loop doesn't read it as an option. The value may itself start
    // with a minus, as in --walk -1.5.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "preview: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--assets") {
      o.assets = next();
    } else if (a == "--out") {
      o.out = next();
    } else if (a == "--size") {
      // Both numbers must convert and be positive: "640x1136" passes, "640" and "0x100" don't.
      if (std::sscanf(next().c_str(), "%dx%d", &o.size.x, &o.size.y) != 2 || o.size.x <= 0 || o.size.y <= 0)
        return false;
    } else if (a == "--map") {
      o.map = next();
    } else if (a == "--placement") {
      o.placement = next();
    } else if (a == "--camera") {
      std::vector<float> v = Numbers(next());
      if (v.size() != 5) return false;
      o.camera = std::array<float, 5>{v[0], v[1], v[2], v[3], v[4]};
    } else if (a == "--fov") {
      o.fov = std::strtof(next().c_str(), nullptr);
    } else if (a == "--player") {
      o.player = next();
    } else if (a == "--gun") {
      o.gun = next();
    } else if (a == "--gun-state") {
      o.gunState = next();
    } else if (a == "--flash") {
      o.flash = true;
    } else if (a == "--aim") {
      std::vector<float> v = Numbers(next());
      if (v.size() != 2) return false;
      o.aim = glm::vec2(v[0], v[1]);
    } else if (a == "--add") {
      const std::string arg = next();
      Added add;
      // Without an "@", find returns npos and substr takes the whole argument as the path.
      // "A/B@1,0,2,90" gives path A/B, position (1, 0, 2), yaw 90 and the default scale of 1.
      const size_t at = arg.find('@');
      add.path = arg.substr(0, at);
      if (at != std::string::npos) {
        std::vector<float> v = Numbers(arg.substr(at + 1));
        if (v.size() < 3) return false;
        add.position = {v[0], v[1], v[2]};
        if (v.size() > 3) add.yaw = v[3];
        if (v.size() > 4) add.scale = v[4];
      }
      o.added.push_back(add);
    } else if (a == "--state") {
      o.state = next();
    } else if (a == "--phase") {
      o.phase = std::strtof(next().c_str(), nullptr);
    } else if (a == "--times") {
      o.times = Numbers(next());
    } else if (a == "--walk") {
      o.walk = std::strtof(next().c_str(), nullptr);
    } else if (a == "--replay") {
      o.replay = std::strtof(next().c_str(), nullptr);
    } else if (a == "--bench") {
      o.bench = std::max(0, std::atoi(next().c_str()));
    } else if (a == "--seconds") {
      o.seconds = std::max(0.f, std::strtof(next().c_str(), nullptr));
    } else {
      std::fprintf(stderr, "preview: unknown option %s\n", a.c_str());
      return false;
    }
  }
  // The default depends on the map, so it is chosen after the loop; that way --map and --placement
  // can come in either order.
  if (o.placement.empty()) o.placement = o.map.empty() ? "free" : "battle";
  return o.placement == "home" || o.placement == "battle" || o.placement == "free";
}

// Tiles PNGs at half size, `cols` to a row, on a dark background.
int Montage(int argc, char** argv) {
  if (argc < 5) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string out = argv[2];
  const int cols = std::max(1, std::atoi(argv[3]));
  struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
  };
  std::vector<Image> images;
  int cellW = 0, cellH = 0;
  for (int i = 4; i < argc; ++i) {
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels makes stb convert grey or RGBA files to RGB, so the indexing below can
    // assume 3 bytes per pixel whatever n says.
    unsigned char* data = stbi_load(argv[i], &w, &h, &n, 3);
    if (!data) {
      std::fprintf(stderr, "preview: cannot read %s\n", argv[i]);
      return 1;
    }
    Image img;
    // Halving drops the last column or row of an odd size, which keeps the 2x2 reads inside the
    // source: width 641 gives 320, and the last column read is 639.
    img.w = w / 2;
    img.h = h / 2;
    img.rgb.resize(size_t(img.w * img.h * 3));
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x)
        for (int c = 0; c < 3; ++c) {
          // Averages a 2x2 block per channel, rounding down: 10, 20, 30 and 41 give 101 / 4 = 25.
          int sum = 0;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) sum += data[((y * 2 + dy) * w + x * 2 + dx) * 3 + c];
          img.rgb[size_t((y * img.w + x) * 3 + c)] = (unsigned char)(sum / 4);
        }
    stbi_image_free(data);
    cellW = std::max(cellW, img.w);
    cellH = std::max(cellH, img.h);
    images.push_back(std::move(img));
  }
  const int gap = 4;
  // Rounds up: 7 images in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (int(images.size()) + cols - 1) / cols;
  const int W = cols * cellW + (cols + 1) * gap, H = rows * cellH + (rows + 1) * gap;
  std::vector<unsigned char> sheet(size_t(W * H * 3), 24);
  for (size_t i = 0; i < images.size(); ++i) {
    // Top left corner of the cell. Cells have the size of the largest image, so a smaller one
    // leaves background to its right and below.
    const int ox = gap + int(i % size_t(cols)) * (cellW + gap), oy = gap + int(i / size_t(cols)) * (cellH + gap);
    const Image& img = images[i];
    for (int y = 0; y < img.h; ++y)
      std::copy_n(&img.rgb[size_t(y * img.w * 3)], img.w * 3, &sheet[size_t(((oy + y) * W + ox) * 3)]);
  }
  return stbi_write_png(out.c_str(), W, H, 3, sheet.data(), W * 3) ? 0 : 1;
}

// The model's gunconfig row: its Type and muzzle position.
struct GunRow {
  std::string model;
  int type = 0;
  vec3 muzzle{0.f};
};

// Keeps the table's order, because Run takes the first row when no --gun is given. A file that
// can't be loaded or parsed gives an empty list, which Run then reports as a missing gun.
std::vector<GunRow> GunRows(engine::Resources& res) {
  std::vector<GunRow> rows;
  auto text = res.LoadText("Config/gunconfig");
  if (!text) return rows;
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which is not
  // an array and takes the early return.
  const auto table = nlohmann::json::parse(*text, nullptr, false);
  if (!table.is_array()) return rows;
  for (const auto& r : table) {
    GunRow g;
    g.model = r.value("Model", "");
    g.type = r.value("Type", 0);
    g.muzzle = TableVector(r.value("MuzzleFlash_LocalPos", ""));
    if (!g.model.empty()) rows.push_back(g);
  }
  return rows;
}

// Returns the process exit code. A missing map, player, gun row or template stops at once, but a
// rig without the gun's model only sets status, so the picture is still written.
int Run(Options& o) {
  engine::Log::Init({engine::LogLevel::Warn, {}, false});
  engine::SdlPlatformOptions po;
  po.size = o.size;
  po.title = "Holdout preview";
  po.videoDriver = "offscreen";
  po.hidden = true;
  po.vsync = false;
  std::string why;
  auto platform = engine::SdlPlatform::Create(po, nullptr, &why);
  if (!platform) {
    std::fprintf(stderr, "preview: %s\n", why.c_str());
    return 1;
  }
  engine::RegisterEngineComponents();
  int status = 0;
  {
    // Lives in an inner block so that it is destroyed before the platform: the renderer added to
    // it later swaps buffers through a raw platform pointer.
    engine::World world(engine::WorldOptions{o.assets, {}, 7, platform->DrawableSize()});
    using namespace holdout::preview;
    GameObject* map = nullptr;
    if (!o.map.empty()) {
      // A bare name is looked up under Prefabs/Maps/, so Town becomes Prefabs/Maps/Town; a name
      // with a slash is used as the full path.
      map = engine::Instantiate(o.map.find('/') == std::string::npos ? "Prefabs/Maps/" + o.map : o.map);
      if (!map) {
        std::fprintf(stderr, "preview: map %s not found\n", o.map.c_str());
        return 1;
      }
    }
    MapRig rig;
    if (map && !FindMapRig(map, &rig, &why)) {
      std::fprintf(stderr, "preview: %s\n", why.c_str());
      return 1;
    }
    GameObject* player = nullptr;
    // The free placement leaves the rig out unless a gun is asked for, as the gun is shown on the
    // rig.
    if (o.player != "none" && (o.placement != "free" || !o.gun.empty())) {
      player = engine::Instantiate(o.player);
      if (!player) {
        std::fprintf(stderr, "preview: player %s not found\n", o.player.c_str());
        return 1;
      }
    }
    if (map && o.placement == "home") PlaceHome(rig, player);
    if (map && o.placement == "battle") PlaceBattle(rig, player);
    if (!map && player) player->transform().localPosition = kHomePivot;

    // The gun in hand, as a gun switch shows it.
    GameObject* gunModel = nullptr;
    engine::ObjectRef flash;
    // Given a rig, battle shows a gun even when none is named, while home and free need --gun.
    const bool armed = player && (o.placement == "battle" || !o.gun.empty());
    if (armed) {
      const std::vector<GunRow> rows = GunRows(world.resources());
      const GunRow* row = nullptr;
      for (const GunRow& r : rows)
        if (o.gun.empty() ? true : r.model == o.gun) {
          row = &r;
          break;
        }
      // A gun without a row and a Type without a Family both end in the null check below, before
      // either pointer is used.
      const Family* family = row ? FindFamily(row->type) : nullptr;
      if (!family) {
        std::fprintf(stderr, "preview: gun %s is not in Config/gunconfig\n", o.gun.c_str());
        return 1;
      }
      gunModel = ShowGun(player, row->model, *family);
      if (!gunModel) {
        std::fprintf(stderr, "preview: the rig has no gun model %s\n", row->model.c_str());
        status = 1;
      }
      if (GameObject* arms = player->FindInDescendants("SA_Character_Survivor_02_NoBody"))
        if (auto* an = arms->GetComponent<engine::Animator>()) {
          an->Play(o.gunState.empty() ? family->idle : o.gunState, 0.f);
          if (o.gunState == family->fire) an->speed = 2.f;
        }
      if (gunModel && o.flash) {
        // Moved from the player to the gun model, then placed by the table's muzzle position. It
        // stays inactive until flashFrame, so it hasn't played out before the capture.
        GameObject* fx = engine::Instantiate("FX/MuzzleFlash", player);
        if (fx) {
          fx->SetParent(gunModel, false);
          fx->transform().localPosition = row->muzzle;
          fx->transform().localEulerAngles = {0.f, 180.f, 0.f};
          fx->SetActive(false);
          flash = fx;
        }
      }
    }

    for (Added& a : o.added) {
      GameObject* obj = engine::Instantiate(a.path);
      if (!obj) {
        std::fprintf(stderr, "preview: template %s not found\n", a.path.c_str());
        return 1;
      }
      obj->transform().SetPosition(a.position);
      obj->transform().localEulerAngles = {0.f, a.yaw, 0.f};
      // Multiplied rather than assigned, so a scale stored in the template itself is kept.
      obj->transform().localScale *= a.scale;
      // Pooled effects start hidden and are shown when used.
      obj->SetActive(true);
      a.object = obj;
    }
    // A template takes the --times entry at its index if there is one, else a start derived from
    // phase. With a phase of 1, templates 0 to 3 start at 0, 0.618, 0.236 and 0.854, so neighbours
    // don't move in step.
    for (size_t i = 0; i < o.added.size(); ++i)
      if (GameObject* obj = o.added[i].object.get(); obj && !o.state.empty())
        if (auto* an = obj->GetComponent<engine::Animator>())
          an->Play(o.state, i < o.times.size() ? o.times[i] : std::fmod(o.phase * float(i) * 0.618f, 1.f));

    if (map && o.aim) Aim(rig, player, o.aim->x, o.aim->y);

    if (o.camera && map)
      if (engine::Camera* c = rig.camera()) c->SetEnabled(false);
    // Used for an explicit --camera, or when no map supplies one; --fov matters only here. The
    // map's own camera was switched off above so that it doesn't compete with this one.
    if (o.camera || !map) {
      GameObject* cam = world.CreateObject("PreviewCamera");
      const auto c = o.camera.value_or(std::array<float, 5>{0.f, 1.6f, -4.f, 8.f, 0.f});
      cam->transform().localPosition = {c[0], c[1], c[2]};
      cam->transform().localEulerAngles = {c[3], c[4], 0.f};
      auto* camera = cam->AddComponent<engine::Camera>();
      camera->fieldOfView = o.fov;
      camera->nearClipPlane = 0.05f;
      camera->farClipPlane = 400.f;
      camera->tagMain = true;
    }
    // With a map, its lighting and the shared RenderSettings are left alone; a bare scene gets one
    // light, no fog and a fixed ambient colour.
    if (!map) {
      GameObject* sun = world.CreateObject("PreviewLight");
      sun->transform().localEulerAngles = {40.f, 20.f, 0.f};
      sun->AddComponent<engine::Light>()->color = {1.f, 0.85f, 0.7f};
      engine::RenderSettings& rs = engine::RenderSettings::Get();
      rs.fog = false;
      rs.ambientColor = {0.42f, 0.4f, 0.48f};
    }

    // Run the clock without drawing, then draw the last frame only.
    const double dt = 1.0 / 60.0;
    // At least one frame runs, so --seconds 0 still gives a picture. The default 0.5 s gives 30
    // frames, and the flash comes on at frame 28, two updates before the capture.
    const long frames = std::max(1L, std::lround(o.seconds / dt));
    const long flashFrame = std::max(0L, frames - 2);
    double nextReplay = o.replay;
    for (long n = 0; n < frames; ++n) {
      if (n == frames - 1) {
        // Adding the renderer this late is what keeps the earlier frames undrawn.
        auto& renderer = world.AddSystem<engine::GlesRenderer>(world, [p = platform.get()] { p->SwapBuffers(); });
        if (!renderer.ready()) return 1;
      }
      if (GameObject* fx = flash.get(); fx && n == flashFrame) fx->SetActive(true);
      // Switching off and on restarts the same object, as reuse from a pool would. nextReplay
      // advances by the interval and not from the current time, so being up to a frame late
      // doesn't add up.
      if (o.replay > 0.f && world.time() >= nextReplay) {
        nextReplay += o.replay;
        for (const Added& a : o.added)
          if (GameObject* obj = a.object.get()) {
            obj->SetActive(false);
            obj->SetActive(true);
          }
      }
      // Moves along the object's own z axis by one frame's share, before Frame updates the world:
      // 1.5 units/s gives 0.025 per step.
      if (o.walk != 0.f)
        for (const Added& a : o.added)
          if (GameObject* obj = a.object.get()) obj->transform().Translate(vec3(0.f, 0.f, o.walk * float(dt)));
      world.Frame(dt);
    }
    // The screenshot comes before the bench loop, so the extra frames can't change the PNG.
    auto* renderer = world.GetSystem<engine::GlesRenderer>();
    if (!renderer || !renderer->SaveScreenshot(o.out)) status = 1;
    if (renderer && o.bench > 0) {
      // The time covers the whole Frame call, game update as well as drawing. glFinish waits for
      // the GPU to complete the queued work, which the measurement would otherwise miss.
      const auto start = std::chrono::steady_clock::now();
      for (int n = 0; n < o.bench; ++n) world.Frame(dt);
      glFinish();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const auto& st = renderer->stats();
      std::printf("%.2f ms per frame (%d meshes drawn, %d sprites, %d draw calls)\n", ms / o.bench, st.meshInstances,
                  st.sprites, st.drawCalls);
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before Parse, which doesn't know this option, and recognised only as the first
  // argument. Tiling needs no engine or window.
  if (argc > 1 && std::string(argv[1]) == "--montage") return Montage(argc, argv);
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return Run(o);
}
