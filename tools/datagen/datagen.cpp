// Generates the shipped balance tables (assets/Config/*.json) from the formulas below.
// The output is committed; rerunning the generator must reproduce it byte for byte, so
// nothing here depends on time, randomness, locale or hash order.
//
// Usage: datagen <output folder>     (see CMakeLists.txt for the one-line rebuild)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// A tiny JSON writer: one row object per line, keys in the order given.

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// Fixed-point text with trailing zeros dropped; decimals are kept short on purpose
// so the tables stay readable and the float the game parses is the one intended.
std::string Dec(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

class Row {
 public:
  Row& Int(const std::string& key, long long v) {
    cells_.emplace_back(key, std::to_string(v));
    return *this;
  }
  Row& Num(const std::string& key, double v, int decimals) {
    cells_.emplace_back(key, Dec(v, decimals));
    return *this;
  }
  Row& Str(const std::string& key, const std::string& v) {
    cells_.emplace_back(key, Quote(v));
    return *this;
  }
  std::string Text() const {
    std::string s = "{";
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (i) s += ", ";
      s += Quote(cells_[i].first) + ": " + cells_[i].second;
    }
    return s + "}";
  }

 private:
  std::vector<std::pair<std::string, std::string>> cells_;
};

bool WriteTable(const std::filesystem::path& dir, const std::string& name, const std::vector<Row>& rows) {
  std::ofstream f(dir / (name + ".json"), std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f << "[\n";
  for (size_t i = 0; i < rows.size(); ++i) f << "  " << rows[i].Text() << (i + 1 < rows.size() ? ",\n" : "\n");
  f << "]\n";
  return static_cast<bool>(f);
}

long long RoundTo(double v, long long step) { return static_cast<long long>(std::llround(v / step)) * step; }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

const std::string kFwComma = "\xEF\xBC\x8C";  // U+FF0C, the muzzle-flash separator

// ---------------------------------------------------------------------------
// Guns.

enum GunType { HandGun = 1, Auto = 2, ShotGun = 3, SubMachineGun = 4 };
enum Method {
  LiuCheng = 1,
  CheckIn = 2,
  Gold = 3,
  Diamond = 4,
  GiftPackage = 5,
  KillMonster = 6,
  ReachStage = 7,
  Video = 8
};

struct Family {
  int baseId;
  std::string name;  // also the model and icon name
  GunType type;
  int order;  // armory slot; 0 keeps a lent gun out of the armory
  Method method;
  int unlockPrice;  // level-1 price, read by the armory according to the method
  std::string audio;
  double dmg1, dmg20;
  double int1, int20;  // seconds between shots
  double clip1, clip20;
  double reload1, reload20;
  int upgradeBase;       // gold for the level-2 upgrade
  double upgradeGrowth;  // each later upgrade costs this much more than the one before
  std::string muzzle;
};

const int kLevels = 20;

std::string Muzzle(double x, double y, double z) { return Dec(x, 2) + kFwComma + Dec(y, 2) + kFwComma + Dec(z, 2); }

std::vector<Family> Families() {
  const std::string hand = Muzzle(0, 0.05, 0.22), rifle = Muzzle(0, 0.07, 0.62), shot = Muzzle(0, 0.06, 0.55),
                    smg = Muzzle(0, 0.05, 0.4), heavy = Muzzle(0, 0.08, 0.8);
  // Families appear in the table in this order, which is also the armory's card order.
  // Upgrade growth keeps each next level of the gun a player fights with within about two
  // chapters' pay: 14% a level for handguns and rifles, 10% for the shotguns and machine
  // guns, which arrive where the pay grows slowly; the first gun keeps 25%, as it is only
  // carried through the first nine chapters.
  return {
      // slot 1: handguns
      {130100, "R1895", HandGun, 1, LiuCheng, 0, "Revolver", 20, 80, 0.45, 0.32, 6, 8, 1.6, 1.2, 200, 1.25, hand},
      {130200, "USP", HandGun, 1, ReachStage, 15, "Pistol", 26, 104, 0.32, 0.22, 12, 18, 1.5, 1.1, 400, 1.14, hand},
      {130300, "M1911", HandGun, 1, Gold, 3000, "Pistol", 30, 120, 0.34, 0.24, 8, 12, 1.5, 1.1, 500, 1.14, hand},
      {160100, "DEagle", HandGun, 1, CheckIn, 2, "Magnum", 44, 170, 0.5, 0.36, 7, 10, 1.7, 1.3, 600, 1.14, hand},
      {140100, "Python", HandGun, 1, Diamond, 300, "Revolver", 52, 205, 0.48, 0.34, 6, 8, 1.6, 1.2, 700, 1.14, hand},
      // slot 2: rifles and submachine guns
      {120100, "AK47", Auto, 2, Video, 3, "Rifle", 20, 80, 0.12, 0.09, 30, 40, 2.0, 1.5, 500, 1.14, rifle},
      {130400, "SCAR", Auto, 2, ReachStage, 10, "Rifle", 22, 88, 0.11, 0.08, 30, 40, 2.0, 1.5, 500, 1.14, rifle},
      {120400, "M4A1", Auto, 2, Video, 5, "Rifle", 26, 100, 0.1, 0.075, 30, 45, 2.0, 1.5, 600, 1.14, rifle},
      {130500, "UMP45", SubMachineGun, 2, Gold, 8000, "Smg", 17, 68, 0.08, 0.06, 25, 40, 2.0, 1.5, 800, 1.14, smg},
      {130600, "Vector", SubMachineGun, 2, KillMonster, 3000, "Smg", 18, 72, 0.065, 0.045, 25, 40, 2.0, 1.5, 900, 1.14,
       smg},
      {130700, "P90", SubMachineGun, 2, GiftPackage, 0, "Smg", 20, 80, 0.07, 0.05, 50, 70, 2.2, 1.6, 900, 1.14, smg},
      {140200, "AUG", Auto, 2, Diamond, 800, "Rifle", 32, 126, 0.1, 0.075, 30, 42, 2.0, 1.5, 1000, 1.14, rifle},
      // slot 3: shotguns and machine guns
      {130800, "M870", ShotGun, 3, ReachStage, 100, "Shotgun", 1400, 5600, 0.8, 0.6, 6, 8, 1.2, 0.9, 3000, 1.1, shot},
      {130900, "MG3", Auto, 3, ReachStage, 150, "MachineGun", 40, 156, 0.08, 0.06, 100, 150, 3.0, 2.2, 5000, 1.1,
       heavy},
      {160200, "M249", Auto, 3, CheckIn, 4, "MachineGun", 30, 118, 0.085, 0.065, 80, 120, 3.0, 2.2, 2000, 1.1, heavy},
      {160300, "AA12", ShotGun, 3, CheckIn, 7, "Shotgun", 500, 2000, 0.3, 0.22, 8, 12, 1.5, 1.1, 2500, 1.1, shot},
      {131000, "SPAS12", ShotGun, 3, Gold, 20000, "Shotgun", 1000, 4000, 0.7, 0.5, 7, 9, 1.3, 1.0, 2500, 1.1, shot},
      {140300, "Saiga12", ShotGun, 3, Diamond, 1500, "Shotgun", 900, 3600, 0.45, 0.34, 10, 14, 1.6, 1.2, 3000, 1.1,
       shot},
      // lent guns: the three drop guns and the video mini-gun
      {150100, "Groza", Auto, 0, LiuCheng, 0, "Rifle", 60, 230, 0.09, 0.07, 40, 60, 1.8, 1.4, 500, 1.14, rifle},
      {150200, "MP5", SubMachineGun, 0, LiuCheng, 0, "Smg", 45, 175, 0.06, 0.045, 40, 60, 1.8, 1.4, 500, 1.14, smg},
      {150300, "PKM", Auto, 0, LiuCheng, 0, "MachineGun", 70, 270, 0.08, 0.06, 100, 150, 2.6, 2.0, 500, 1.14, heavy},
      {150400, "Minigun", Auto, 0, LiuCheng, 0, "Minigun", 90, 340, 0.04, 0.03, 300, 400, 3.0, 2.4, 500, 1.14, heavy},
  };
}

struct GunLevel {
  int id;
  int level;
  int damage;
  double interval;
  int clip;
  double reload;
  double shootSpeed;
  int combatPower;
  int price;
};

double SustainedDps(GunType type, int damage, double interval, int clip, double reload) {
  const double perHit = type == ShotGun ? damage / 7 : damage;  // the game divides a shotgun hit by 7
  return perHit * clip / (clip * interval + reload);
}

GunLevel LevelOf(const Family& f, int level) {
  const double t = (level - 1) / double(kLevels - 1);
  GunLevel g{};
  g.id = f.baseId + level - 1;
  g.level = level;
  g.damage = static_cast<int>(std::lround(f.dmg1 * std::pow(f.dmg20 / f.dmg1, t)));
  g.interval = std::round(Lerp(f.int1, f.int20, t) * 1000.0) / 1000.0;
  g.clip = static_cast<int>(std::lround(Lerp(f.clip1, f.clip20, t)));
  g.reload = std::round(Lerp(f.reload1, f.reload20, t) * 100.0) / 100.0;
  g.shootSpeed = std::round(10.0 / g.interval) / 10.0;  // shots per second, as the armory shows it
  g.combatPower = static_cast<int>(std::lround(10.0 * SustainedDps(f.type, g.damage, g.interval, g.clip, g.reload)));
  g.price =
      level == 1 ? f.unlockPrice : static_cast<int>(RoundTo(f.upgradeBase * std::pow(f.upgradeGrowth, level - 2), 10));
  return g;
}

double Dps(const Family& f, int level) {
  const GunLevel g = LevelOf(f, level);
  return SustainedDps(f.type, g.damage, g.interval, g.clip, g.reload);
}

std::vector<Row> GunTable(const std::vector<Family>& fams) {
  std::vector<Row> rows;
  for (const Family& f : fams) {
    for (int l = 1; l <= kLevels; ++l) {
      const GunLevel g = LevelOf(f, l);
      Row r;
      r.Int("ID", g.id)
          .Str("Name", f.name)
          .Str("Model", f.name)
          .Int("Type", f.type)
          .Num("ShootInterval", g.interval, 3)
          .Int("Clip", g.clip)
          .Int("Damege", g.damage)
          .Num("ShootSpeed", g.shootSpeed, 1)
          .Int("Unlock", f.method)
          .Int("Price", g.price)
          .Str("AudioPrefix", f.audio)
          .Int("Combatpower", g.combatPower)
          .Num("ChangeClip", g.reload, 2)
          .Int("Level", g.level)
          .Int("Order", f.order)
          .Str("MuzzleFlash_LocalPos", f.muzzle);
      rows.push_back(r);
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Zombies.

struct Zombie {
  int id;
  std::string model;
  int type;
  double scale;
  int hp;
  double speed;
};

std::vector<Zombie> Zombies() {
  std::vector<Zombie> z;
  const char* regularModels[] = {"Zombie_Civilian", "Zombie_Worker", "Zombie_Soldier"};
  for (int type = 1; type <= 8; ++type) {
    const int hp = 50 + (type - 1) * 13;
    const double speed = 1.2 + 0.07 * (type - 1);
    // the first four types come in two looks, picked at random by the wave builder
    const int variants = type <= 4 ? 2 : 1;
    for (int v = 0; v < variants; ++v)
      z.push_back({10000 + type * 100 + v + 1, regularModels[(type + v) % 3], type, 1.0 + 0.02 * (type - 1), hp,
                   speed + 0.05 * v});
  }
  for (int type = 9; type <= 16; ++type) {
    const int k = type - 9;
    z.push_back({10000 + type * 100 + 1, k % 2 == 0 ? "Zombie_Brute" : "Zombie_Soldier", type, 1.15 + 0.02 * k,
                 190 + 30 * k, 1.25 + 0.06 * k});
  }
  for (int type = 17; type <= 20; ++type) {
    const int k = type - 17;
    z.push_back({10000 + type * 100 + 1, "Zombie_Giant", type, 1.6 + 0.15 * k, 520 + 180 * k, 0.7 + 0.05 * k});
  }
  return z;
}

double MeanHp(const std::vector<Zombie>& zs, int type) {
  double sum = 0;
  int n = 0;
  for (const Zombie& z : zs)
    if (z.type == type) sum += z.hp, ++n;
  return n ? sum / n : 0;
}

double MeanSpeed(const std::vector<Zombie>& zs, int type) {
  double sum = 0;
  int n = 0;
  for (const Zombie& z : zs)
    if (z.type == type) sum += z.speed, ++n;
  return n ? sum / n : 0;
}

std::vector<Row> ZombieTable(const std::vector<Zombie>& zs) {
  std::vector<Row> rows;
  for (const Zombie& z : zs) {
    Row r;
    r.Int("ID", z.id)
        .Str("ModelName", z.model)
        .Int("MonsterHp", z.hp)
        .Num("Speed", z.speed, 2)
        .Int("Type", z.type)
        .Num("Scale", z.scale, 2);
    rows.push_back(r);
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Chapters, and the simulated player whose firepower paces them.

const int kChapters = 240;
const int kMissionLevels = 30;

// A map's battle view, as its template (Prefabs/Maps) places it: the camera pivot's
// height and depth, the camera's downward tilt, and the depth of the defended line's
// far face (CrossLine's collider), which a zombie's trigger meets when it costs a heart.
struct MapInfo {
  std::string scene;
  double areaHalfWidth, nearZ, farZ;  // the spawn area as laid out, before the aim limits it
  std::string light;
  double cameraHeight, cameraZ, cameraPitch, lineZ;
};
const MapInfo kMaps[] = {
    {"Map_Street", 6, 36, 50, "50,-30,0", 2.4, 10, 6, 14.55},
    {"Map_Yard", 8, 34, 48, "40,20,0", 2.5, 2, 7, 6.4},
    {"Map_Bridge", 4, 38, 52, "30,-60,0", 2.4, 14, 5.5, 18.55},
};

// ---------------------------------------------------------------------------
// The aim's reach near the line. The view turns at most 10 degrees each way and the
// sight moves 200 of the 320 layout units from the centre to the side (the portrait
// screens all fit the 640-unit width), so a zombie that walks in further out cannot be
// shot in its last metres. Each chapter's spawn area is kept narrow enough that its
// widest zombie, walking straight ahead from either side edge, stays under the
// sight's reach until the last stretch before the line.

const double kPi = 3.14159265358979323846;
const double kFieldOfView = 52;         // vertical, degrees, every map's camera
const double kNarrowAspect = 9 / 16.0;  // the narrowest screen (1080 x 1920; 640 x 1136 is a hair wider)
const double kTurnDegrees = 10, kSightX = 200, kSightY = 250, kHalfDesignWidth = 320;
const double kPitchPerUnit = 0.05;  // degrees of camera tilt per unit of sight height
const double kReachMargin = 0.15;   // world units kept clear beyond a zombie's side
// The last stretch before the line, in units, where a zombie from the area's edge may
// walk out of the sight's reach (it stays on screen for most of it): aimable all the
// way would crowd every horde into one lane two units wide, since the line is barely
// four units ahead of the camera.
const double kLastStretch = 5.0;

// A zombie's colliders as it walks, at scale 1, from its template (Zombies/): the body's
// half width, the head's top, and how far the head and the body's foot lean out ahead
// of the trigger that meets the line. Rounded up.
struct Body {
  const char* model;
  double halfWidth, top, headAhead, footAhead;
};
const Body kBodies[] = {
    {"Zombie_Civilian", 0.25, 1.9, 0.2, 0},  {"Zombie_Worker", 0.27, 1.9, 0.15, 0},
    {"Zombie_Soldier", 0.28, 1.95, 0.05, 0}, {"Zombie_Brute", 0.39, 1.8, 0.25, 0.1},
    {"Zombie_Giant", 0.46, 2.05, 0.3, 0.15},
};

double Radians(double deg) { return deg * kPi / 180; }

// Whether the sight at the right edge of its box (the view turned fully right) reaches
// as far out as the point, at the point's height on screen or, for a point above or
// below what the sight can reach (a tall boss's head at the line), at the nearest it
// can. The height is found by halving: the sight's height over the point's rises with
// the sight, as the view tilts up and the point sinks on screen.
bool Aimable(const MapInfo& m, double x, double y, double z) {
  const double tanHalf = std::tan(Radians(kFieldOfView / 2));
  const double dx = x, dy = y - m.cameraHeight, dz = z - m.cameraZ;
  const double yaw = Radians(kTurnDegrees);
  const double ax = dx * std::cos(yaw) - dz * std::sin(yaw), az = dx * std::sin(yaw) + dz * std::cos(yaw);
  // The point's screen offsets and the sight's height, as shares of half the screen,
  // for the sight at height sy; false when the point is behind the camera.
  auto view = [&](double sy, double* px, double* py, double* sightY) {
    const double pitch = Radians(m.cameraPitch - kPitchPerUnit * sy);
    const double ly = dy * std::cos(pitch) + az * std::sin(pitch), lz = -dy * std::sin(pitch) + az * std::cos(pitch);
    *px = ax / (lz * tanHalf * kNarrowAspect);
    *py = ly / (lz * tanHalf);
    *sightY = sy / (kHalfDesignWidth / kNarrowAspect);
    return lz > 0;
  };
  double px, py, sightY, lo = -kSightY, hi = kSightY;
  if (!view(lo, &px, &py, &sightY)) return false;
  const bool belowTheLowest = sightY > py;
  if (!view(hi, &px, &py, &sightY)) return false;
  const bool aboveTheHighest = sightY < py;
  if (belowTheLowest) {
    hi = lo;
  } else if (aboveTheHighest) {
    lo = hi;
  } else {
    for (int i = 0; i < 50; ++i) {
      const double mid = (lo + hi) / 2;
      view(mid, &px, &py, &sightY);
      (sightY < py ? lo : hi) = mid;
    }
  }
  view(lo, &px, &py, &sightY);
  return px <= kSightX / kHalfDesignWidth;
}

// The widest spawn x (each way) from which a zombie of the model and scale stays
// aimable until the last stretch, in steps of 0.05.
double ReachHalfWidth(const MapInfo& m, const std::string& model, double scale) {
  const Body* body = nullptr;
  for (const Body& b : kBodies)
    if (model == b.model) body = &b;
  if (!body) {
    std::cerr << "datagen: no body for " << model << "\n";
    std::exit(1);
  }
  // Nearer and higher points sit further out on screen: the head's top at the line is
  // the hardest to turn to, the foot the lowest the sight must reach.
  auto fits = [&](double x) {
    const double side = x + body->halfWidth * scale + kReachMargin;
    const double z = m.lineZ + kLastStretch;
    return Aimable(m, side, 0, z - body->footAhead * scale) &&
           Aimable(m, side, body->top * scale, z - body->headAhead * scale);
  };
  int steps = 0;
  while ((steps + 1) * 0.05 <= m.areaHalfWidth + 1e-9 && fits((steps + 1) * 0.05)) ++steps;
  const double x = steps * 0.05;
  if (!fits(x)) {
    std::cerr << "datagen: " << model << " x" << scale << " cannot be aimed at the line of " << m.scene << "\n";
    std::exit(1);
  }
  return x;
}

// Spawn depth minus the line's depth: how far a zombie walks before it costs a heart.
const double kWalkDistance = 36.0;
// Share of the sustained firepower that lands on a zombie (aiming, switching targets).
const double kAimEfficiency = 0.6;

struct Chapter {
  int id = 0;
  int waves = 0, least = 0, most = 0;
  int ctrl[20] = {};
  std::vector<int> bossWaves;
  double hpMul = 1;
  int dropCoins = 0, dropDiamond = 0, levelCoins = 0, levelDiamond = 0;
  int level = 1;
  int horde() const {
    int n = 0;
    for (int i = 0; i < 16; ++i) n += ctrl[i];
    return n;
  }
  int elites() const {
    int n = 0;
    for (int i = 8; i < 16; ++i) n += ctrl[i];
    return n;
  }
};

// Spreads n zombies over types lo..hi (1-based) around a centre type that slides with
// the chapter, so the mix (and with it the mean health) changes a little per chapter
// rather than in steps. Largest remainders take the leftover zombies, ties to the
// tougher type.
void Spread(int* ctrl, int n, int lo, int hi, double centre) {
  std::vector<double> weight(hi - lo + 1);
  double total = 0;
  for (int t = lo; t <= hi; ++t) total += weight[t - lo] = std::max(0.0, 1.6 - std::fabs(t - centre));
  std::vector<std::pair<double, int>> rest;
  int given = 0;
  for (int t = lo; t <= hi; ++t) {
    const double share = n * weight[t - lo] / total;
    const int whole = static_cast<int>(std::floor(share));
    ctrl[t - 1] += whole;
    given += whole;
    rest.emplace_back(share - whole, t);
  }
  std::sort(rest.begin(), rest.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second > b.second; });
  for (int k = 0; k < n - given; ++k) ctrl[rest[k].second - 1] += 1;
}

Chapter Shape(int c) {
  Chapter ch;
  ch.id = c;
  const double p = (c - 1) / double(kChapters - 1);
  ch.waves = 3 + static_cast<int>(std::lround(7 * p));
  ch.least = 2 + (c - 1) / 50;
  // The horde grows smoothly; every wave still gets at least MonsterLeast.
  const int horde = std::max(ch.least * ch.waves, static_cast<int>(std::lround(8 + 82 * std::pow(p, 1.25))));
  ch.most = std::max(ch.least + 1, static_cast<int>(std::ceil(1.4 * horde / ch.waves)));
  const double eliteShare = c < 8 ? 0.0 : std::min(0.4, 0.05 + 0.35 * (c - 8) / 192.0);
  const int elites = static_cast<int>(std::lround(horde * eliteShare));
  Spread(ch.ctrl, horde - elites, 1, 8, 1.0 + 7.0 * std::min(1.0, (c - 1) / 160.0));
  if (elites > 0) Spread(ch.ctrl, elites, 9, 16, 9.0 + 7.0 * std::min(1.0, (c - 8) / 180.0));
  if (c % 5 == 0) {
    const int bossType = 17 + std::min(3, (c - 5) / 60);
    if (c >= 100 && c % 10 == 0) {
      ch.bossWaves = {ch.waves / 2, ch.waves};
      ch.ctrl[bossType - 1] = 2;
    } else {
      ch.bossWaves = {ch.waves};
      ch.ctrl[bossType - 1] = 1;
    }
  }
  ch.dropCoins = static_cast<int>(std::lround(8 + 0.6 * c));
  ch.dropDiamond = 5 + c / 20;
  ch.levelCoins = static_cast<int>(RoundTo(120 + 25.0 * c, 10));
  ch.levelDiamond = 2 + c / 50 + (ch.bossWaves.empty() ? 0 : 10);
  ch.level = std::min(kMissionLevels, 1 + (c - 1) / 8);
  return ch;
}

// A player who wins every chapter once and spends gold on whatever raises firepower
// the most per coin. Only guns every player gets (progression and gold) count.
class Player {
 public:
  explicit Player(const std::vector<Family>& fams) : fams_(fams), level_(fams.size(), 0) { Own("R1895"); }

  void ReachChapter(int c) {
    if (c == 10) Own("SCAR");
    if (c == 15) Own("USP");
    if (c == 100) Own("M870");
    if (c == 150) Own("MG3");
    Spend();
  }
  void Earn(long long gold) { gold_ += gold; }
  double BestDps() const {
    double best = 0;
    for (size_t i = 0; i < fams_.size(); ++i)
      if (level_[i] > 0) best = std::max(best, Dps(fams_[i], level_[i]));
    return best;
  }
  // Gold still missing for the next level of the strongest gun owned; 0 at its top level.
  long long MissingForNextUpgrade() const {
    int best = -1;
    for (size_t i = 0; i < fams_.size(); ++i)
      if (level_[i] > 0 && (best < 0 || Dps(fams_[i], level_[i]) > Dps(fams_[best], level_[best])))
        best = static_cast<int>(i);
    if (best < 0 || level_[best] >= kLevels) return 0;
    return std::max(0LL, LevelOf(fams_[best], level_[best] + 1).price - gold_);
  }

 private:
  void Own(const std::string& name) {
    for (size_t i = 0; i < fams_.size(); ++i)
      if (fams_[i].name == name && level_[i] == 0) level_[i] = 1;
  }
  void Spend() {
    for (;;) {
      const double current = BestDps();
      int pick = -1, pickLevel = 0;
      double pickCost = 0, pickRatio = 0;
      for (size_t i = 0; i < fams_.size(); ++i) {
        const Family& f = fams_[i];
        if (f.order == 0) continue;
        long long cost = 0;
        int lvl = level_[i];
        if (lvl == 0) {
          if (f.method != Gold) continue;
          cost += f.unlockPrice;
          lvl = 1;
        }
        while (lvl < kLevels && Dps(f, lvl) <= current) cost += LevelOf(f, ++lvl).price;
        const double gain = Dps(f, lvl) - current;
        if (gain <= 0 || cost > gold_ || cost == 0) continue;
        const double ratio = gain / cost;
        if (ratio > pickRatio) pick = static_cast<int>(i), pickLevel = lvl, pickCost = cost, pickRatio = ratio;
      }
      if (pick < 0) return;
      gold_ -= static_cast<long long>(pickCost);
      level_[pick] = pickLevel;
    }
  }

  const std::vector<Family>& fams_;
  std::vector<int> level_;
  long long gold_ = 0;
};

std::vector<Chapter> Chapters(const std::vector<Family>& fams, const std::vector<Zombie>& zs, bool report) {
  std::vector<Chapter> out;
  Player player(fams);
  double pace = 0;  // the firepower a chapter demands, smoothed
  for (int c = 1; c <= kChapters; ++c) {
    Chapter ch = Shape(c);
    player.ReachChapter(c);
    // Demand grows from 45% to 65% of what the simulated player lands on target: with
    // upgrades this cheap that player tops out its guns early, and more would outrun a
    // player who spreads its gold.
    const double share = 0.45 + 0.2 * std::min(1.0, (c - 1) / 150.0);
    const double target = share * kAimEfficiency * player.BestDps();
    pace = c == 1 ? target : std::min(target, pace * 1.03);
    double baseHp = 0, speed = 0;
    for (int t = 1; t <= 16; ++t) baseHp += ch.ctrl[t - 1] * MeanHp(zs, t), speed += ch.ctrl[t - 1] * MeanSpeed(zs, t);
    speed /= ch.horde();
    const double seconds = 3.0 * (ch.waves - 1) + kWalkDistance / speed;
    ch.hpMul = std::max(0.5, std::round(pace * seconds / baseHp * 100.0) / 100.0);
    for (int t = 17; t <= 20; ++t) {
      if (ch.ctrl[t - 1] == 0) continue;
      const double bossSeconds = MeanHp(zs, t) * ch.hpMul / (kAimEfficiency * player.BestDps());
      const double walk = kWalkDistance / MeanSpeed(zs, t);
      if (bossSeconds > 0.7 * walk)
        std::cerr << "warning: chapter " << c << " boss needs " << bossSeconds << " s of " << walk << " s\n";
    }
    if (report)
      std::cerr << "chapter " << c << " dps " << player.BestDps() << " pace " << pace << " hp x" << ch.hpMul
                << " seconds " << seconds << " horde " << ch.horde() << "\n";
    const long long pay = static_cast<long long>(ch.horde()) * ch.dropCoins + ch.levelCoins;
    player.Earn(pay);
    // The balance report flags a next upgrade beyond three chapters' pay; warn here first.
    if (const long long missing = player.MissingForNextUpgrade(); missing > 3 * pay)
      std::cerr << "warning: chapter " << c << " next upgrade needs " << double(missing) / pay << " chapters' pay\n";
    out.push_back(ch);
  }
  return out;
}

std::vector<Row> ChapterTable(const std::vector<Chapter>& chs, const std::vector<Zombie>& zs) {
  std::vector<Row> rows;
  for (const Chapter& ch : chs) {
    const MapInfo& map = kMaps[((ch.id - 1) / 5) % 3];
    double halfWidth = map.areaHalfWidth;
    for (int t = 1; t <= 20; ++t)
      if (ch.ctrl[t - 1] > 0)
        for (const Zombie& z : zs)
          if (z.type == t) halfWidth = std::min(halfWidth, ReachHalfWidth(map, z.model, z.scale));
    const std::string area =
        Dec(-halfWidth, 2) + "," + Dec(map.nearZ, 2) + "," + Dec(halfWidth, 2) + "," + Dec(map.farZ, 2);
    std::string ctrl, boss;
    for (int i = 0; i < 20; ++i) {
      if (i) ctrl += ',';
      ctrl += std::to_string(ch.ctrl[i]);
    }
    for (size_t i = 0; i < ch.bossWaves.size(); ++i) {
      if (i) boss += ',';
      boss += std::to_string(ch.bossWaves[i]);
    }
    if (boss.empty()) boss = "0";
    const int bosses = static_cast<int>(ch.bossWaves.size());
    Row r;
    r.Int("ID", ch.id)
        .Str("Scene", map.scene)
        .Int("Level", ch.level)
        .Int("MonsterNum", ch.horde() + bosses)
        .Int("CommonNum", ch.horde() - ch.elites())
        .Int("EliteNum", ch.elites())
        .Int("BossNum", bosses)
        .Str("BossWave", boss)
        .Int("TotalWave", ch.waves)
        .Int("MonsterLeast", ch.least)
        .Int("MonsterMost", ch.most)
        .Str("Interval", "3")
        .Num("Modulus", ch.hpMul, 2)
        .Str("MosterArea", area)
        .Str("LightRotation", map.light)
        .Int("DropCoins", ch.dropCoins)
        .Int("DropDiamond", ch.dropDiamond)
        .Int("LevelCoins", ch.levelCoins)
        .Int("LevelDiamond", ch.levelDiamond)
        .Str("MonsterCtrl", ctrl);
    rows.push_back(r);
  }
  return rows;
}

// ---------------------------------------------------------------------------
// The smaller tables.

std::vector<Row> MissionTable() {
  std::vector<Row> rows;
  // One row per kind for every level, kinds in order within a level: that keeps both
  // the day's five missions and each kind's chain in the order the game walks them.
  for (int l = 1; l <= kMissionLevels; ++l) {
    const int amounts[5] = {20 + 15 * (l - 1), 1 + (l - 1) / 2, 1 + l / 3, 1 + l / 8, 1 + l / 5};
    const int rewards[5] = {10 + 2 * l, 10 + 2 * l, 8 + l, 15 + l, 10 + l};
    for (int type = 1; type <= 5; ++type) {
      Row r;
      r.Int("ID", type * 1000 + l)
          .Int("Level", l)
          .Int("Type", type)
          .Int("Amount", amounts[type - 1])
          .Int("Reward", rewards[type - 1]);
      rows.push_back(r);
    }
  }
  return rows;
}

std::vector<Row> RankTable() {
  const char* names[] = {"Private",    "Corporal",      "Sergeant",    "Staff Sergeant", "Warrant Officer",
                         "Lieutenant", "Captain",       "Major",       "Lt. Colonel",    "Colonel",
                         "Brigadier",  "Major General", "Lt. General", "General",        "Marshal"};
  const int power[] = {0,     1000,  2500,  5000,  8000,   12000,  18000, 26000,
                       36000, 50000, 70000, 95000, 130000, 180000, 250000};
  std::vector<Row> rows;
  for (int i = 0; i < 15; ++i) {
    const int tier = i < 3 ? 1 : i < 5 ? 2 : i < 10 ? 3 : 4;
    Row r;
    r.Int("ID", i + 1)
        .Str("Name", names[i])
        .Int("Power", power[i])
        .Int("Output", 100 + 150 * i)
        .Int("Offline", 20 + 30 * i)
        .Str("Icon1", "rank_" + std::to_string(i + 1))
        .Str("Icon2", "rank_tier" + std::to_string(tier));
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> ItemTable() {
  struct Item {
    int id;
    const char* name;
    const char* model;
    double price;
  };
  // Rows 0 and 1 only hold the places before the three items the save indexes by kind.
  const Item items[] = {{200100, "Reserved", "None", 0},
                        {200200, "Reserved", "None", 0},
                        {210100, "Grenade", "Grenade", 30},
                        {210200, "Molotov", "Molotov", 40},
                        {210300, "LandMine", "Landmine", 50}};
  std::vector<Row> rows;
  for (const Item& it : items) {
    Row r;
    r.Int("id", it.id).Str("name", it.name).Str("modelname", it.model).Num("Price", it.price, 1);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> GunBuffTable() {
  const char* models[] = {"GrozaGun", "Mp5Gun", "PkmGun"};
  const int guns[] = {150100, 150200, 150300};
  std::vector<Row> rows;
  // From chapter 2 on, in blocks of 20 chapters; the lent gun grows with the block.
  for (int b = 0, start = 2; start <= kChapters; ++b, start = b * 20 + 1) {
    const int end = std::min(kChapters, (b + 1) * 20);
    Row r;
    r.Int("ID", b + 1)
        .Int("StartLevel", start)
        .Int("EndLevel", end)
        .Int("Gun", guns[b % 3] + std::min(19, b * 2))
        .Str("Model", models[b % 3])
        .Str("Area", "-5,22,5,34")
        .Int("Monster", 5);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> ReliveTable() {
  const int pay[] = {20, 40, 60, 100};
  std::vector<Row> rows;
  for (int i = 0; i < 4; ++i) {
    Row r;
    r.Int("ID", i + 1).Int("Pay", pay[i]);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> GunTrialTable() {
  std::vector<Row> rows;
  // Row n belongs to chapter n + 1; a few chapters lend a stronger gun to try.
  const int offers[] = {140200, 131000, 140100, 140300, 130500, 160300};
  int k = 0;
  for (int c = 1; c <= kChapters; ++c) {
    int gun = 0;
    if (c == 3 || c == 7 || c == 12 || (c >= 20 && c % 10 == 0)) {
      gun = offers[k % 6] + std::min(19, c / 12);
      ++k;
    }
    Row r;
    r.Int("ID", c).Int("GunID", gun);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> CheckPointTable() {
  std::vector<Row> rows;
  const char* names[] = {"Street", "Yard", "Bridge"};
  for (int i = 0; i < 3; ++i) {
    Row r;
    r.Str("Name", names[i]).Str("Image", kMaps[i].scene).Int("CheckPointConfig", i + 1).Int("Num", 0);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> TurntableTable() {
  struct Slot {
    int item, qty;
    const char* name;
    int weight;
  };
  const Slot slots[] = {{310200, 500, " Gold", 24},   {210100, 2, " Grenade", 16}, {310100, 20, " Diamond", 14},
                        {210200, 2, " Molotov", 12},  {310200, 2000, " Gold", 14}, {210300, 2, " LandMine", 10},
                        {310100, 100, " Diamond", 6}, {310200, 10000, " Gold", 4}};
  std::vector<Row> rows;
  for (int i = 0; i < 8; ++i) {
    Row r;
    r.Int("ID", i + 1)
        .Int("Item", slots[i].item)
        .Int("Quantity", slots[i].qty)
        .Str("Name", slots[i].name)
        .Int("Probability", slots[i].weight);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> SignInTable() {
  std::vector<Row> rows;
  // Rows 0-6: the seven days of the check-in cycle.
  const int dayReward[7] = {500, 20, 1000, 30, 2000, 50, 100};
  const int dayId[7] = {310200, 310100, 310200, 310100, 310200, 310100, 310100};
  for (int d = 0; d < 7; ++d) {
    Row r;
    r.Str("Day", "Day " + std::to_string(d + 1))
        .Int("Num", dayReward[d])
        .Int("Total", 0)
        .Str("Icon", dayId[d] == 310200 ? "jinbi" : "zuanshi")
        .Int("RewardID", dayId[d]);
    rows.push_back(r);
  }
  // Rows 7-9: the guns for 2, 4 and 7 check-ins, then rows 10-13 complete the weekly board's seven streak rewards.
  // The board pays row k + 6's Num in gold for streak reward k, so the gun rows' Num (which the gun awards do
  // not read) is the gold of streak rewards 1-3.
  const int totals[3] = {2, 4, 7};
  const int gunIds[3] = {160100, 160200, 160300};
  const int streakGold[3] = {500, 1000, 1500};
  for (int k = 0; k < 3; ++k) {
    Row r;
    r.Str("Day", "Total " + std::to_string(totals[k]))
        .Int("Num", streakGold[k])
        .Int("Total", totals[k])
        .Str("Icon", "gun")
        .Int("RewardID", gunIds[k]);
    rows.push_back(r);
  }
  for (int k = 0; k < 4; ++k) {
    Row r;
    r.Str("Day", "Streak " + std::to_string(k + 4))
        .Int("Num", 1000 * (k + 2))
        .Int("Total", k + 4)
        .Str("Icon", "jinbi")
        .Int("RewardID", 310200);
    rows.push_back(r);
  }
  return rows;
}

std::vector<Row> TodayRewardTable() {
  const int ladder[][2] = {{310200, 500}, {210100, 2},    {310100, 20}, {210200, 2}, {310200, 1000}, {210300, 2},
                           {130700, 1},   {310200, 2000}, {310100, 50}, {210100, 3}, {310200, 5000}, {310100, 100}};
  std::vector<Row> rows;
  for (int i = 0; i < 12; ++i) {
    Row r;
    r.Int("LoginNum", i + 1).Int("Reward", ladder[i][0]).Int("Num", ladder[i][1]);
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const bool report = argc == 3 && std::string(argv[2]) == "--report";
  if (argc != 2 && !report) {
    std::cerr << "usage: datagen <output folder> [--report]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  const std::vector<Family> fams = Families();
  const std::vector<Zombie> zs = Zombies();
  const std::vector<Chapter> chs = Chapters(fams, zs, report);

  Row version;
  version.Int("Version", 1);
  const std::pair<const char*, std::vector<Row>> tables[] = {
      {"gameconfig", {version}},          {"gunconfig", GunTable(fams)},       {"monster", ZombieTable(zs)},
      {"chapter", ChapterTable(chs, zs)}, {"mission", MissionTable()},         {"item", ItemTable()},
      {"achievement", RankTable()},       {"checkPoint", CheckPointTable()},   {"turntable", TurntableTable()},
      {"signin", SignInTable()},          {"todayreward", TodayRewardTable()}, {"relive", ReliveTable()},
      {"gunbuff", GunBuffTable()},        {"guntrial", GunTrialTable()},
  };
  for (const auto& [name, rows] : tables) {
    if (!WriteTable(dir, name, rows)) {
      std::cerr << "datagen: cannot write " << (dir / (std::string(name) + ".json")).string() << "\n";
      return 1;
    }
  }
  return 0;
}
