// The game killed at random moments of a scripted session (a check-in claimed, grenades
// bought, chapter 1 won kill by kill) and started again on what it left. The session is
// tests/fixtures/kill/session.jsonl; the game reports each finished write of its save on
// stderr ("Save written: <fingerprint>"), and the kill comes a random few microseconds
// after the k-th report, so the test does not depend on the machine's speed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "test_world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using holdout::testing::ReadWholeFile;
using Json = nlohmann::json;

// The fingerprint the game logs for a written save (FNV-1a, 64 bits, 16 hex digits).
std::string Fingerprint(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

fs::path KillFixtures() { return holdout::testing::FixturesDir() / "kill"; }

// The game running headless on a data folder, its stderr read line by line. Started with
// posix_spawn: the test starts games from several threads, and a forked child of a
// threaded process may not allocate before exec.
class Game {
 public:
  Game(const fs::path& script, const fs::path& dataDir, const std::string& logLevel) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::string> args = {HOLDOUT_GAME_BINARY, "--headless",     "--script",         script.string(),
                                     "--data-dir",        dataDir.string(), "--screenshot-dir", dataDir.string(),
                                     "--log-level",       logLevel,         "--frames",         "20000"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Game() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (fd_ >= 0) ::close(fd_);
  }
  bool started() const { return pid_ > 0 && fd_ >= 0; }

  // The next whole line of stderr; none at its end (the game gone).
  std::optional<std::string> NextLine() {
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;  // a torn last line is dropped: it was never finished
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // The fingerprint of the next finished write, reading past other lines; every line
  // read is kept in `log`.
  std::optional<std::string> NextWrite() {
    static const std::string kMark = "Save written: ";
    while (auto line = NextLine()) {
      log += *line + "\n";
      if (const auto at = line->find(kMark); at != std::string::npos) return line->substr(at + kMark.size(), 16);
    }
    return std::nullopt;
  }
  void Kill() { ::kill(pid_, SIGKILL); }
  // The wait status.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    reaped_ = true;
    return status;
  }

  std::string log;

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

// A fresh data folder holding the session's starting save.
fs::path StartingFolder() {
  const fs::path dir = holdout::testing::MakeTempDir("kill");
  fs::copy_file(KillFixtures() / "GameSave.txt", dir / "GameSave.txt");
  return dir;
}

struct KillOutcome {
  int kill = 0;
  size_t waitedFor = 0;    // finished writes before the kill
  size_t reported = 0;     // finished writes the game reported in all
  long long matched = -1;  // the written state the file holds (0: the starting save)
  std::string failure;     // empty when every promise held
};

// One kill and restart. `states` are the fingerprints of the starting save and of each
// write of the whole session, in order.
KillOutcome KillOnce(int kill, size_t waitFor, int delayMicros, const std::vector<std::string>& states) {
  KillOutcome out;
  out.kill = kill;
  out.waitedFor = waitFor;
  const fs::path dir = StartingFolder();
  auto fail = [&](std::string why) {
    out.failure = std::move(why);
    return out;
  };
  {
    Game game(KillFixtures() / "session.jsonl", dir, "debug");
    if (!game.started()) return fail("the game did not start");
    std::vector<std::string> writes;
    while (writes.size() < waitFor) {
      auto w = game.NextWrite();
      if (!w) return fail("the game ended after " + std::to_string(writes.size()) + " writes");
      writes.push_back(*w);
    }
    if (delayMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
    game.Kill();
    while (auto w = game.NextWrite()) writes.push_back(*w);
    const int status = game.Wait();
    // On a loaded machine the kill may land after the session ended by itself; a
    // finished session is checked the same way, holding its last write.
    const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && writes.size() + 1 == states.size();
    if (!WIFSIGNALED(status) && !finished)
      return fail("the game was not killed but ended with status " + std::to_string(status));
    out.reported = writes.size();
    for (size_t i = 0; i < writes.size(); ++i)
      if (i + 1 >= states.size() || writes[i] != states[i + 1])
        return fail("write " + std::to_string(i + 1) + " differs from the uninterrupted session's");
  }

  const std::string text = ReadWholeFile(dir / "GameSave.txt");
  const std::string held = Fingerprint(text);
  // Every reported write is in the file; at most the one under way when the kill came is
  // more. Two writes in a row may hold the same state, so the latest fitting one counts.
  for (size_t j = out.reported; j <= out.reported + 1 && j < states.size(); ++j)
    if (states[j] == held) out.matched = static_cast<long long>(j);
  if (out.matched < 0) {
    const auto at = std::find(states.begin(), states.end(), held);
    if (at == states.end()) return fail("the save is none of the states the session wrote:\n" + text.substr(0, 300));
    return fail("the save holds state " + std::to_string(at - states.begin()) + " with " +
                std::to_string(out.reported) + " reported written");
  }
  const Json saved = Json::parse(text, nullptr, false);
  if (saved.is_discarded()) return fail("the save does not parse");

  Game again(KillFixtures() / "restart.jsonl", dir, "warn");
  if (!again.started()) return fail("the game did not start again");
  while (again.NextLine()) {}
  const int status = again.Wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return fail("the restart failed, status " + std::to_string(status));
  const std::string logged = ReadWholeFile(dir / "holdout.log");
  for (const char* alarm : {"could not be used", "restored from its backup", "Save repaired", "could not be written"})
    if (logged.find(alarm) != std::string::npos) return fail(std::string("the restart logged \"") + alarm + "\"");
  const Json dump = Json::parse(ReadWholeFile(dir / "restart.json"), nullptr, false);
  if (dump.is_discarded()) return fail("the restart's dump does not parse");
  if (dump["sections"]["save"] != saved) return fail("the restarted game does not hold what the file held");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return out;
}

TEST(KillDuringPlay, EveryRestartFindsOneWholeWrittenStateWithEveryReportedGain) {
  // The session uninterrupted: what it writes, and that it does what it says.
  std::vector<std::string> states = {Fingerprint(ReadWholeFile(KillFixtures() / "GameSave.txt"))};
  const fs::path whole = StartingFolder();
  {
    Game game(KillFixtures() / "session.jsonl", whole, "debug");
    ASSERT_TRUE(game.started());
    while (auto w = game.NextWrite()) states.push_back(*w);
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.log;
  }
  const std::string finalText = ReadWholeFile(whole / "GameSave.txt");
  ASSERT_EQ(Fingerprint(finalText), states.back()) << "the last write reported is the file";
  const Json start = Json::parse(ReadWholeFile(KillFixtures() / "GameSave.txt"));
  const Json end = Json::parse(finalText);
  EXPECT_FALSE(end["TodayCanCheckIn"].get<bool>()) << "today's check-in claimed";
  EXPECT_GE(end["gold"].get<int>(), start["gold"].get<int>() + 500 + 150) << "the check-in's and the win's gold";
  EXPECT_EQ(end["combatItemConfigArray"][2]["count"], start["combatItemConfigArray"][2]["count"].get<int>() + 3)
      << "three grenades bought";
  EXPECT_EQ(end["currPushLevel"], start["currPushLevel"].get<int>() + 1) << "chapter 1 won";
  EXPECT_EQ(end["totalKillZombie"], 8) << "its eight zombies killed";
  ASSERT_GE(states.size(), 20u) << "a write per kill, purchase, claim and win";
  fs::remove_all(whole);

  // 100 kills: after k finished writes (0 to all but the last) and up to 3 ms more.
  constexpr int kKills = 100;
  std::vector<KillOutcome> outcomes(kKills);
  const auto began = std::chrono::steady_clock::now();
  constexpr int kWorkers = 8;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      for (int kill = w; kill < kKills; kill += kWorkers) {
        std::mt19937 rng(20261223u + static_cast<unsigned>(kill));
        const size_t k = std::uniform_int_distribution<size_t>(0, states.size() - 2)(rng);
        const int delay = std::uniform_int_distribution<int>(0, 3000)(rng);
        outcomes[static_cast<size_t>(kill)] = KillOnce(kill, k, delay, states);
      }
    });
  for (auto& t : workers) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  RecordProperty("killSeconds", std::to_string(seconds));

  int held = 0, midWrite = 0;
  for (const KillOutcome& o : outcomes) {
    EXPECT_EQ(o.failure, "") << "kill " << o.kill << " after " << o.waitedFor << " writes";
    if (!o.failure.empty()) continue;
    ++held;
    if (static_cast<size_t>(o.matched) > o.reported) ++midWrite;
  }
  RecordProperty("killsHeld", held);
  RecordProperty("killsAfterAnUnreportedWrite", midWrite);
  std::printf("%d of %d kills held in %.1f s (%d left a write not yet reported)\n", held, kKills, seconds, midWrite);
}

}  // namespace
