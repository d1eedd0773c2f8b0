#include "app/app_options.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include <CLI/CLI.hpp>

namespace holdout {
namespace {

bool ParseSide(std::string_view text, int* out) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && *out >= 1 && *out <= 16384;
}

}  // namespace

std::optional<glm::ivec2> ParseScreenSize(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  glm::ivec2 size;
  if (!ParseSide(std::string_view(text).substr(0, x), &size.x) ||
      !ParseSide(std::string_view(text).substr(x + 1), &size.y))
    return std::nullopt;
  return size;
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions* options, std::ostream& out,
                                    std::ostream& err) {
  AppOptions o;
  CLI::App app{"Holdout: hold the line against the waves.", "holdout"};
  app.set_help_flag("-h,--help", "Print this help and exit");

  std::string dataDir, assetRoot, script, screenshotDir, screen, adResult = "succ", logLevel = "info";
  std::uint64_t seed = 0;
  double fixedDt = 0;
  std::int64_t frames = 0;
  float windowScale = 0;
  bool version = false;

  app.add_flag("--headless", o.headless, "Run without a window, renderer or sound (fixed step)");
  app.add_option("--data-dir", dataDir, "Private data folder (save, log); default: the platform's");
  app.add_option("--assets", assetRoot, "Resource root; default: the assets folder next to the executable")
      ->check(CLI::ExistingDirectory);
  auto* seedOpt =
      app.add_option("--seed", seed, "Seed of the random source (default 1 when headless or scripted)")
          ->check([](const std::string& s) {
            std::uint64_t v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            const bool whole = !s.empty() && s.front() != '-' && ec == std::errc() && end == s.data() + s.size();
            return whole ? std::string() : "expected a whole number from 0 to 18446744073709551615, not \"" + s + "\"";
          });
  auto* dtOpt = app.add_option("--fixed-dt", fixedDt, "Fixed frame step in seconds, 0 < S <= 0.1 (default 1/60)")
                    ->check([](const std::string& s) {
                      double v = 0;
                      const bool number = CLI::detail::lexical_cast(s, v);
                      return number && v > 0 && v <= 0.1
                                 ? std::string()
                                 : "the step must be a number above 0 and at most 0.1, not \"" + s + "\"";
                    });
  auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--script", script, "Run an automation script (JSON Lines, see docs/automation.md)")
      ->check(CLI::ExistingFile);
  app.add_option("--screenshot-dir", screenshotDir, "Folder for the script's relative dump and screenshot files");
  app.add_option("--screen", screen, "Screen size in pixels, WxH (default 640x1136)")->check([](const std::string& s) {
    return ParseScreenSize(s) ? std::string() : "expected WxH, e.g. 640x1136, not \"" + s + "\"";
  });
  auto* scaleOpt = app.add_option("--window-scale", windowScale, "Window size as a factor of the screen size")
                       ->check(CLI::Range(0.05f, 8.0f));
  app.add_option("--ad-result", adResult, "The desktop host's answer to video requests")
      ->check(CLI::IsMember({"succ", "fail", "never"}));
  app.add_option("--log-level", logLevel, "Log level on stderr")
      ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
  app.add_flag("--check-data", o.checkData, "Check the config tables and exit (0 when sound)");
  app.add_flag("--resources", o.resources, "With --check-data: also check every resource the tables name")
      ->needs("--check-data");
  app.add_flag("--showcase", o.showcase, "Open the asset showcase viewer");
  app.add_flag("--version", version, "Print the version and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "holdout: " << e.what() << "\nRun with --help for the options.\n";
    return kExitBadArguments;
  }
  if (version) {
    out << "holdout " << kVersion << "\n";
    return 0;
  }

  o.dataDir = dataDir;
  o.assetRoot = assetRoot;
  o.script = script;
  o.screenshotDir = screenshotDir;
  if (*seedOpt) o.seed = seed;
  if (*dtOpt) o.fixedDt = fixedDt;
  if (*framesOpt) o.frames = frames;
  if (*scaleOpt) o.windowScale = windowScale;
  if (!screen.empty()) o.screen = *ParseScreenSize(screen);
  o.adResult = adResult == "fail" ? AdResult::Fail : adResult == "never" ? AdResult::Never : AdResult::Succ;
  engine::Log::ParseLevel(logLevel, &o.logLevel);
  *options = std::move(o);
  return std::nullopt;
}

}  // namespace holdout
