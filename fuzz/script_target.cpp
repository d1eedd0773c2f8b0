// An automation script through the runner's parser.
#include "app/automation.h"
#include "fuzz/support.h"

namespace holdout::fuzz {

// Parses one input, then holds the parser to its promises on both outcomes; a breach ends in
// Broken, which aborts.
Result Script(std::string_view input) {
  PrepareProcess();
  automation::ParseError error;
  auto script = automation::ParseScript(input, "fuzz.jsonl", &error);
  // Starts at 1 because the last line needs no newline: "a\nb" counts 2.
  int lines = 1;
  for (char c : input) lines += c == '\n';
  if (!script) {
    if (error.line < 1 || error.line > lines) Broken("script", "an error on a line the script does not have");
    if (error.message.empty()) Broken("script", "an error without a message");
    return {Outcome::Rejected, "line " + std::to_string(error.line) + ": " + error.message};
  }
  int last = 0;
  for (const auto& c : script->commands) {
    if (c.line <= last || c.line > lines) Broken("script", "commands out of line order");
    last = c.line;
  }
  return {Outcome::Accepted, std::to_string(script->commands.size()) + " commands"};
}

}  // namespace holdout::fuzz
