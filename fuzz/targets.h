// The fuzz targets: one function per reader of outside input, called by the libFuzzer
// executables (fuzz_main.cpp) and by the test suite's replay of the seed corpora and
// of every input that once failed (tests/fuzz_replay_test.cpp).
// Each target feeds its input through the reader as the game would, then checks what
// the game promises about the result; a broken promise prints why and aborts, so the
// fuzzer keeps the input. Targets are not thread-safe: one input at a time.
#pragma once

#include <string>
#include <string_view>

namespace holdout::fuzz {

enum class Outcome {
  Accepted,  // the reader took the input (possibly with repairs)
  Rejected,  // the reader refused it and said why
};

struct Result {
  Outcome outcome = Outcome::Rejected;
  std::string detail;  // one line: what the reader made of the input
};

using Target = Result (*)(std::string_view input);

// The player save. The input is the save file; a line holding only a form feed
// ("\n\f\n") splits it into the save and its backup. Loaded with repairs and recovery.
Result Save(std::string_view input);
// One config table: the first line names it ("gunconfig"), the rest is its text; the
// other tables are the shipped ones. Loaded through LoadAllConfigs.
Result ConfigTable(std::string_view input);
// A template's JSON, loaded from the resource root and instantiated, then run a few frames.
Result TemplateTree(std::string_view input);
// A BMFont XML glyph description, read into a font and used to lay out text.
Result Glyphs(std::string_view input);
// An automation script, through the runner's parser.
Result Script(std::string_view input);
// A resource path, resolved and loaded under a root that has ways out planted in it.
Result ResourcePath(std::string_view input);

// By harness name ("save", "config", "template", "glyphs", "script", "path"); none
// when unknown.
Target FindTarget(std::string_view name);

// A broken promise: prints the harness, what broke and a hint, then aborts.
[[noreturn]] void Broken(const char* harness, const std::string& what);

}  // namespace holdout::fuzz
