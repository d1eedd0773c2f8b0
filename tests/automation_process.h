#pragma once
// Runs the real holdout executable for the CLI and automation tests: arguments,
// extra environment, captured stdout/stderr and the exit code.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_world.h"

namespace holdout::testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out, err;
};

inline std::string ReadWholeFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline ProcessResult RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
  const auto dir = MakeTempDir("proc");
  const auto outFile = dir / "out.txt", errFile = dir / "err.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // Hermetic: no sound card, GL caches in the throwaway folder.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("MESA_SHADER_CACHE_DIR", (dir / "mesa").c_str(), 1);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    std::string bin = HOLDOUT_GAME_BINARY;
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(bin.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProcessResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadWholeFile(outFile);
  r.err = ReadWholeFile(errFile);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return r;
}

}  // namespace holdout::testing
