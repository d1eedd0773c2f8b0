/*
 * Holds the player's options in memory and moves them to and from a versioned JSON file. Setters
 * raise a revision counter only when a value really changes; comparing it with the revision last
 * loaded or saved tells whether a write is due. Load has to come before Save, since it sets the
 * file path. Parsing starts from the defaults and overwrites them entry by entry, so one bad entry
 * costs only itself, while a text rejected as a whole sends Load to the backup.
 */
#include "platform/PlayerOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "data/SaveFile.h"
#include "engine/core/log.h"

namespace holdout {
namespace {

std::unique_ptr<PlayerOptions> ins_;

// These names are the file format: FromJson matches the same three strings, so change both
// together.
const char* CapName(FrameCap cap) {
  switch (cap) {
    case FrameCap::Fps30: return "30";
    case FrameCap::Fps60: return "60";
    case FrameCap::Display: return "display";
  }
  return "display";
}

// The float as the shortest decimal that reads back as it, so 1.1 is written "1.1".
double ShortestDouble(float v) {
  // The shortest form of a float fits easily in 32 characters. Widening 1.1f directly would put
  // 1.100000023841858 in the file.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, which strtod needs, hence the temporary string.
  return ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : double(v);
}

std::string Quote(const std::filesystem::path& p) {
  std::string q = p.string();
  q.insert(q.begin(), '"');
  q.push_back('"');
  return q;
}

}  // namespace

PlayerOptions& PlayerOptions::Instance() {
  if (!ins_) ins_ = std::make_unique<PlayerOptions>();
  return *ins_;
}

void PlayerOptions::ResetInstance() { ins_.reset(); }

void PlayerOptions::SetAimSensitivity(float value) {
  // NaN would pass through clamp and compare unequal to the stored value, so it would be kept and
  // counted as a change.
  if (std::isnan(value)) return;
  value = std::clamp(value, kMinAimSensitivity, kMaxAimSensitivity);
  // Compared after clamping: asking for 9 when the value is already 4 changes nothing and leaves
  // the revision alone.
  if (value == aimSensitivity_) return;
  aimSensitivity_ = value;
  Changed();
}

void PlayerOptions::SetFrameCap(FrameCap cap) {
  if (cap == frameCap_) return;
  frameCap_ = cap;
  Changed();
}

void PlayerOptions::SetBatterySaver(bool on) {
  if (on == batterySaver_) return;
  batterySaver_ = on;
  Changed();
}

void PlayerOptions::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  Changed();
}

int PlayerOptions::TargetFrameRate(int displayRate) const {
  // With the Display cap, a 144 Hz display gives 144 and an unknown one (0) gives 60; Fps60 on a
  // 50 Hz display ends at 50.
  int rate = frameCap_ == FrameCap::Fps30   ? 30
             : frameCap_ == FrameCap::Fps60 ? 60
             : displayRate > 0              ? displayRate
                                            : kFallbackDisplayRate;
  // Frames the display cannot show are wasted.
  if (displayRate > 0) rate = std::min(rate, displayRate);
  // Only ever lowers the rate: 144 becomes 30, but 24 stays 24.
  if (batterySaver_) rate = std::min(rate, kBatterySaverFrameRate);
  return rate;
}

std::string PlayerOptions::ToJson() const {
  nlohmann::ordered_json j;
  j["version"] = kFormatVersion;
  j["aimSensitivity"] = ShortestDouble(aimSensitivity_);
  j["frameCap"] = CapName(frameCap_);
  j["batterySaver"] = batterySaver_;
  j["fullScreen"] = fullScreen_;
  return j.dump(2) + "\n";
}

// `usable` must not be null; `problems` may be. `usable` turns true once the version is accepted,
// and bad entries after that do not turn it back. Each early return hands back plain defaults.
PlayerOptions PlayerOptions::FromJson(std::string_view text, std::vector<std::string>* problems, bool* usable) {
  PlayerOptions o;
  auto problem = [&](const std::string& p) {
    if (problems) problems->push_back(p);
  };
  *usable = false;
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    problem("it is not JSON");
    return o;
  }
  if (!j.is_object()) {
    problem("it is not a JSON object");
    return o;
  }
  const auto version = j.find("version");
  if (version == j.end() || !version->is_number_integer()) {
    problem("it has no format version");
    return o;
  }
  if (version->get<long long>() != kFormatVersion) {
    problem("its format version " + version->dump() + " is not known here");
    return o;
  }
  *usable = true;
  for (const auto& [key, value] : j.items()) {
    if (key == "version") continue;
    if (key == "aimSensitivity") {
      // NaN stands for any value that is not a number, so the one check below rejects it.
      const double v = value.is_number() ? value.get<double>() : NAN;
      if (!std::isfinite(v)) {
        problem("aimSensitivity " + value.dump() + " is not a number; using the default");
        continue;
      }
      const float clamped = std::clamp(float(v), kMinAimSensitivity, kMaxAimSensitivity);
      // An out-of-range number is reported but still used at the nearest limit: 9 becomes 4, not
      // the default 1.
      if (v < kMinAimSensitivity || v > kMaxAimSensitivity)
        problem("aimSensitivity " + value.dump() + " is outside 0.25 to 4; using " +
                nlohmann::json(ShortestDouble(clamped)).dump());
      o.aimSensitivity_ = clamped;
    } else if (key == "frameCap") {
      const std::string cap = value.is_string() ? value.get<std::string>() : "";
      if (cap == "30")
        o.frameCap_ = FrameCap::Fps30;
      else if (cap == "60")
        o.frameCap_ = FrameCap::Fps60;
      else if (cap == "display")
        o.frameCap_ = FrameCap::Display;
      else
        problem("frameCap " + value.dump() + " is none of \"30\", \"60\", \"display\"; using the default");
    } else if (key == "batterySaver" || key == "fullScreen") {
      // Numbers are not converted: 0 or 1 here is a problem, and the default stays.
      if (!value.is_boolean()) {
        problem(key + " " + value.dump() + " is not true or false; using the default");
        continue;
      }
      (key == "batterySaver" ? o.batterySaver_ : o.fullScreen_) = value.get<bool>();
    } else {
      // Such an entry is lost at the next save, because ToJson writes only the entries it knows.
      problem("the entry \"" + key + "\" is not known here and is ignored");
    }
  }
  return o;
}

void PlayerOptions::Load(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = dataDir / kFileName;
  PlayerOptions loaded;
  const savefile::ReadResult main = savefile::ReadAll(file);
  bool fine = false;
  if (main.status == savefile::ReadStatus::Missing) {
    fine = true;  // first run: the defaults, and no file until something changes
  } else if (main.status == savefile::ReadStatus::Unreadable) {
    engine::Log::Warn("options file " + Quote(file) + " could not be read (" + main.error + ")");
  } else {
    std::vector<std::string> problems;
    bool usable = false;
    PlayerOptions parsed = FromJson(main.text, &problems, &usable);
    for (const std::string& p : problems)
      engine::Log::Warn("options file " + Quote(file) + ": " + p + (usable ? "" : "; it is not used"));
    if (usable) {
      loaded = parsed;
      fine = true;
    }
  }
  // A missing main file counts as fine, so the backup is not consulted for it.
  if (!fine) {
    const std::filesystem::path backup = savefile::BackupPath(file);
    const savefile::ReadResult old = savefile::ReadAll(backup);
    bool usable = false;
    PlayerOptions parsed;
    // Null for the problems: faults in the backup's single entries are not logged.
    if (old.status == savefile::ReadStatus::Read) parsed = FromJson(old.text, nullptr, &usable);
    if (usable) {
      loaded = parsed;
      engine::Log::Warn("options: using the last good options from " + Quote(backup));
    } else {
      engine::Log::Warn("options: using the defaults");
    }
  }
  // Copied field by field, because assigning the whole object would also overwrite the revision
  // counters, and appliers comparing revisions could miss the load.
  aimSensitivity_ = loaded.aimSensitivity_;
  frameCap_ = loaded.frameCap_;
  batterySaver_ = loaded.batterySaver_;
  fullScreen_ = loaded.fullScreen_;
  file_ = file;
  // Raised even when the values are the same, then marked as saved, so appliers see a change but
  // SaveIfChanged does not write the file just for having loaded it.
  Changed();
  savedRevision_ = revision_;
}

bool PlayerOptions::Save() {
  if (file_.empty()) {
    engine::Log::Error("options not saved: no data folder was loaded");
    return false;
  }
  std::string error;
  if (!savefile::WriteDurably(file_, ToJson(), &error)) {
    engine::Log::Error("options file " + Quote(file_) + " could not be written: " + error);
    return false;
  }
  // Reached only after a successful write; after a failure the revisions still differ, so
  // SaveIfChanged tries again.
  savedRevision_ = revision_;
  return true;
}

bool PlayerOptions::SaveIfChanged() { return revision_ == savedRevision_ || Save(); }

}  // namespace holdout
