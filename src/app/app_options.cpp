/*
 * Turns the command line into an AppOptions, or into an exit code when the run should stop there.
 * Options are declared on a CLI11 app, bound either straight to a local AppOptions or to plain
 * locals. Value checks run during the parse, so the code after it can convert without testing
 * again. The locals are then copied over, the optional ones just when their option was given, and
 * the caller's object is written last. The help text comes from a formatter that replaces CLI11's
 * layout.
 */
#include "app/app_options.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>

#include <CLI/CLI.hpp>

namespace holdout {
namespace {

// Accepts text that is wholly digits and from 1 to 16384. from_chars stops at the first other
// character, so "640px" leaves ptr short of end and is refused. The empty test comes first because
// front() needs a character. *out may already be changed when this returns false, as with "20000".
bool ParseSide(std::string_view text, int* out) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end && *out >= 1 && *out <= 16384;
}

// --help in the GNU form: the usage line, what the program does, then one line per
// option ("  -h, --help", "      --data-dir=DIR") with its description.
class GnuHelp final : public CLI::Formatter {
 public:
  GnuHelp() { column_width(28); }
  // Puts the description after the usage line, then the option groups, whose lines are built by
  // the overrides below.
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
    return make_usage(app, name) + app->get_description() + "\n\n" + make_groups(app, mode) + make_footer(app);
  }
  std::string make_usage(const CLI::App*, std::string name) const override {
    return "Usage: " + name + " [OPTION]...\n";
  }
  // Drops the group's name and CLI11's heading, so the options form one plain list.
  std::string make_group(std::string, bool, std::vector<const CLI::Option*> opts) const override {
    std::string out;
    for (const CLI::Option* opt : opts) out += make_option(opt, false);
    return out;
  }
  std::string make_option_name(const CLI::Option* opt, bool) const override {
    std::string names;
    for (const std::string& s : opt->get_snames()) names += "-" + s + ", ";
    // Four spaces are as wide as "-h, ", which keeps the long names aligned when there is no short
    // one.
    if (names.empty()) names = "    ";
    for (const std::string& l : opt->get_lnames()) names += "--" + l;
    return names;
  }
  // The value's name alone: CLI11 appends each check's own description after a colon.
  std::string make_option_opts(const CLI::Option* opt) const override {
    const std::string name = opt->get_type_name();
    // Without a colon, find gives npos and substr keeps the whole name. An empty type name adds no
    // "=".
    return name.empty() ? std::string() : "=" + name.substr(0, name.find(':'));
  }
  std::string make_option_desc(const CLI::Option* opt) const override { return opt->get_description(); }
};

}  // namespace

// Splits at the first x: "640x1136" gives sides "640" and "1136". "640x480x2" fails, since its
// second side, "480x2", is not all digits.
std::optional<glm::ivec2> ParseScreenSize(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  glm::ivec2 size;
  if (!ParseSide(std::string_view(text).substr(0, x), &size.x) ||
      !ParseSide(std::string_view(text).substr(x + 1), &size.y))
    return std::nullopt;
  return size;
}

// An empty return means carry on with *options; a number is the exit code to end with. *options is
// left untouched whenever a number is returned.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions* options, std::ostream& out,
                                    std::ostream& err) {
  AppOptions o;
  CLI::App app{
      "Holdout: hold the line against the waves. Opens the game in a window, or\n"
      "runs it headless for tests and scripted runs.",
      "holdout"};
  app.formatter(std::make_shared<GnuHelp>());

  // CLI11 keeps references to these variables and fills them during parse, so they must live until
  // then. The initial adResult and logLevel stand when their options are absent.
  std::string dataDir, assetRoot, script, screenshotDir, screen, adResult = "succ", logLevel = "info";
  std::uint64_t seed = 0;
  double fixedDt = 0;
  std::int64_t frames = 0;
  float windowScale = 0;
  bool version = false;

  app.add_flag("--headless", o.headless, "run without a window, renderer or sound");
  app.add_option("--data-dir", dataDir, "private data folder (save, options, log)")->type_name("DIR");
  app.add_option("--assets", assetRoot,
                 "resource root; default: ../share/holdout from the\n"
                 "executable's folder, else assets/ next to it")
      ->check(CLI::ExistingDirectory)
      ->type_name("DIR");
  auto* seedOpt =
      app.add_option("--seed", seed, "random seed (default: 1 headless or scripted)")
          ->check([](const std::string& s) {
            // A check returns an empty string to accept and a message to refuse. Parsing in base
            // 10 up to the end refuses "0x10", which stops at the x, and 18446744073709551616,
            // which overflows.
            std::uint64_t v = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            const bool whole = !s.empty() && s.front() != '-' && ec == std::errc() && end == s.data() + s.size();
            return whole ? std::string() : "expected a whole number from 0 to 18446744073709551615, not \"" + s + "\"";
          })
          ->type_name("N");
  auto* dtOpt = app.add_option("--fixed-dt", fixedDt, "fixed frame step in seconds, 0 < S <= 0.1")
                    ->check([](const std::string& s) {
                      double v = 0;
                      const bool number = CLI::detail::lexical_cast(s, v);
                      // NaN is refused too, because v > 0 is false for it.
                      return number && v > 0 && v <= 0.1
                                 ? std::string()
                                 : "the step must be a number above 0 and at most 0.1, not \"" + s + "\"";
                    })
                    ->type_name("S");
  auto* framesOpt =
      app.add_option("--frames", frames, "stop after N frames")->check(CLI::NonNegativeNumber)->type_name("N");
  app.add_option("--script", script, "run an automation script (JSON Lines)")
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  app.add_option("--screenshot-dir", screenshotDir, "folder for a script's dumps and screenshots")->type_name("DIR");
  app.add_option("--screen", screen, "screen size in pixels (default 640x1136)")
      ->check([](const std::string& s) {
        // The same parser runs again after the parse, so a screen text that passes here is sure to
        // convert there.
        return ParseScreenSize(s) ? std::string() : "expected WxH, e.g. 640x1136, not \"" + s + "\"";
      })
      ->type_name("WxH");
  auto* scaleOpt = app.add_option("--window-scale", windowScale, "window size as a factor of the screen size")
                       ->check(CLI::Range(0.05f, 8.0f))
                       ->type_name("F");
  app.add_option("--ad-result", adResult, "simulated video answer: succ, fail or never")
      ->check(CLI::IsMember({"succ", "fail", "never"}))
      ->type_name("ANSWER");
  app.add_option("--log-level", logLevel, "stderr log level: debug, info, warn, error, off")
      ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}))
      ->type_name("LEVEL");
  app.add_flag("--check-data", o.checkData, "check the config tables and exit (0 when sound)");
  // Given without --check-data, this is a parse error and ends with kExitBadArguments.
  app.add_flag("--resources", o.resources, "with --check-data, check every resource named too")->needs("--check-data");
  app.add_flag("--showcase", o.showcase, "open the asset showcase viewer");
  // These zeros mean "not given" and are not copied into o; PositiveNumber refuses a typed 0.
  int autoplay = 0, autoplayUntil = 0, autoplayTries = 0;
  std::string autoplayRecords, balanceReport;
  auto* autoplayOpt = app.add_option("--autoplay", autoplay,
                                     "the autoplay bot plays N battles from the save\n"
                                     "(headless: a fresh data folder, or --data-dir)")
                          ->check(CLI::PositiveNumber)
                          ->type_name("N");
  auto* untilOpt = app.add_option("--autoplay-until", autoplayUntil, "autoplay until chapter C is won")
                       ->check(CLI::PositiveNumber)
                       ->type_name("C");
  auto* triesOpt =
      app.add_option("--autoplay-tries", autoplayTries, "autoplay stops at K losses of one chapter in a row")
          ->check(CLI::PositiveNumber)
          ->type_name("K");
  app.add_option("--autoplay-records", autoplayRecords, "write each autoplay battle to FILE as a CSV row")
      ->type_name("FILE");
  app.add_option("--balance-report", balanceReport,
                 "the bot plays the first chapters with several\n"
                 "seeds; writes DIR/balance.csv and DIR/balance.svg")
      ->type_name("DIR");
  // Bound straight to o, so the value AppOptions starts with stays when the option is absent.
  app.add_option("--report-seeds", o.reportSeeds, "seeds per chapter of the balance report (default 6)")
      ->check(CLI::Range(1, 64))
      ->type_name("N");
  app.add_option("--report-chapters", o.reportChapters, "chapters of the balance report (default 200)")
      ->check(CLI::Range(1, 240))
      ->type_name("C");
  app.set_help_flag("-h,--help", "display this help and exit");
  app.add_flag("--version", version, "output version information and exit");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler must come first, or a request for help
    // would be reported as a bad argument.
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << "holdout: " << e.what() << "\nTry 'holdout --help' for more information.\n";
    return kExitBadArguments;
  }
  // An ordinary flag, looked at after the parse: a bad argument beside --version still fails, and
  // --help wins over it.
  if (version) {
    out << "holdout " << kVersion << "\n";
    return 0;
  }

  o.dataDir = dataDir;
  o.assetRoot = assetRoot;
  o.script = script;
  o.screenshotDir = screenshotDir;
  // An option tests true when it was on the command line. This keeps "--seed 0" apart from no seed
  // at all, where PickSeed chooses one itself.
  if (*seedOpt) o.seed = seed;
  if (*dtOpt) o.fixedDt = fixedDt;
  if (*framesOpt) o.frames = frames;
  if (*scaleOpt) o.windowScale = windowScale;
  if (*autoplayOpt) o.autoplay = autoplay;
  if (*untilOpt) o.autoplayUntil = autoplayUntil;
  if (*triesOpt) o.autoplayTries = autoplayTries;
  o.autoplayRecords = autoplayRecords;
  o.balanceReport = balanceReport;
  // RunApp tries autoplay before the script, so with both set the script would be loaded but not
  // run.
  if (o.autoplaying() && !o.script.empty()) {
    err << "holdout: --autoplay and --script cannot run together\nTry 'holdout --help' for more information.\n";
    return kExitBadArguments;
  }
  // Left empty, the screen keeps the size AppOptions starts with. Otherwise the option's check has
  // already passed, so the dereference has a value.
  if (!screen.empty()) o.screen = *ParseScreenSize(screen);
  // IsMember has let through three words, so whatever is neither "fail" nor "never" is "succ".
  o.adResult = adResult == "fail" ? AdResult::Fail : adResult == "never" ? AdResult::Never : AdResult::Succ;
  engine::Log::ParseLevel(logLevel, &o.logLevel);
  *options = std::move(o);
  return std::nullopt;
}

}  // namespace holdout
