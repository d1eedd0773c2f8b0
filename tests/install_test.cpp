// The installed program: `cmake --install` into a throwaway prefix lays out the
// executable, resources, desktop entry and icons, and the installed executable,
// started through a symbolic link from elsewhere, finds its resources and starts
// the game headless to its home screen. --version and --help answer as GNU programs do.
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::testing::ReadWholeFile;

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The Clang check is
// nested because a preprocessor without __has_feature could not parse it in a combined condition.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// exitCode stays -1 when the process did not exit by itself, for example when a signal killed it,
// so a crash cannot pass for a status of 0.
struct ProcessRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs `argv` with a clean, hermetic environment in `dir`; output captured.
ProcessRun Exec(const std::vector<std::string>& args, const fs::path& dir) {
  // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
  // pipe while the parent waits. Each run truncates the same two files, so runs in one folder must
  // not overlap.
  const fs::path outFile = dir / "out.txt", errFile = dir / "err.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("MESA_SHADER_CACHE_DIR", (dir / "mesa").c_str(), 1);
    // From here a failure can be told only by the exit status: 126 if the folder cannot be
    // entered, 127 if the program cannot be started.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // execv wants writable char pointers and args is const. The pointers lead into this copy,
    // which must not change once they are taken.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProcessRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The files are read only after waitpid has returned, when the child has finished writing.
  r.out = ReadWholeFile(outFile);
  r.err = ReadWholeFile(errFile);
  return r;
}

// Installing is slow, so it is done once for the whole suite and the tests share the prefix. Each
// test should put its own files beside the prefix, as the size check counts everything inside it.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(holdout::testing::MakeTempDir("install"));
    // Exec points HOME at this folder, so it has to exist before the first run.
    fs::create_directories(*dir_ / "home");
    install_ = new ProcessRun(Exec(
        {HOLDOUT_CMAKE, "--install", HOLDOUT_BUILD_TREE, "--prefix", (*dir_ / "prefix").string(), "--strip"}, *dir_));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
    delete install_;
  }
  // A failed install stops every test here with the installer's own output, instead of as a row of
  // missing files.
  void SetUp() override { ASSERT_EQ(install_->exitCode, 0) << install_->out << install_->err; }
  static fs::path Prefix() { return *dir_ / "prefix"; }
  // Plain pointers let the suite's set-up and tear-down decide the lifetime. Both are null outside
  // that span.
  static fs::path* dir_;
  static ProcessRun* install_;
};
fs::path* InstallTest::dir_ = nullptr;
ProcessRun* InstallTest::install_ = nullptr;

TEST_F(InstallTest, LaysOutTheFreedesktopTreeWithinTheSizeBudget) {
  const fs::path p = Prefix();
  EXPECT_TRUE(fs::is_regular_file(p / "bin/holdout"));
  EXPECT_TRUE(fs::is_regular_file(p / "share/holdout/Config/gameconfig.json")) << "the resource root itself";
  EXPECT_TRUE(fs::is_regular_file(p / "share/holdout/fonts/Main.fnt")) << "generated resources too";
  EXPECT_FALSE(fs::exists(p / "share/holdout/assets")) << "no extra level";
  // The newlines around each entry make the search match whole lines, so "Exec=holdout" followed
  // by arguments would not pass.
  const std::string entry = ReadWholeFile(p / "share/applications/holdout.desktop");
  for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nName=Holdout\n", "\nExec=holdout\n",
                           "\nIcon=holdout\n", "\nCategories=Game;ActionGame;\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const fs::path icon =
        p / ("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size)) / "apps/holdout.png";
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
    // The PNG header's width and height are the folder's size.
    const std::string png = ReadWholeFile(icon);
    // A PNG opens with an 8-byte signature, then a 4-byte length and the 4-byte type of the first
    // chunk. The width is therefore at bytes 16 to 19 and the height at 20 to 23.
    ASSERT_GT(png.size(), 24u);
    // Reads a big-endian 32-bit number: bytes 0, 0, 1, 0 give 256. Each char goes through uint8_t
    // first, because a negative char would spread its sign over the upper bits.
    auto be32 = [&](size_t at) {
      return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
             (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    // The comparison starts at index 1 because the signature's first byte is not a letter.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(be32(16), std::uint32_t(size)) << icon;
    EXPECT_EQ(be32(20), std::uint32_t(size)) << icon;
  }
  EXPECT_TRUE(fs::is_regular_file(p / "share/icons/hicolor/scalable/apps/holdout.svg"));

  std::uintmax_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(p))
    if (e.is_regular_file()) bytes += e.file_size();
  // A sanitizer build's executable is many times the shipped one: there only what
  // it installs besides counts.
  if (kSanitized) bytes -= fs::file_size(p / "bin/holdout");
  // The budget is 20,000,000 bytes, counted in decimal megabytes.
  EXPECT_LE(bytes, 20u * 1000 * 1000) << "stripped executable plus resources";
}

TEST_F(InstallTest, TheInstalledProgramFindsItsResourcesThroughALinkAndStarts) {
  // As a player's ~/bin/holdout pointing into the install.
  const fs::path link = *dir_ / "home" / "bin" / "holdout";
  fs::create_directories(link.parent_path());
  // Nothing is installed next to the link, so a program that looked for its resources relative to
  // the link's folder would not find them.
  fs::create_symlink(Prefix() / "bin/holdout", link);
  const fs::path data = *dir_ / "data";
  const ProcessRun run = Exec({link.string(), "--headless", "--frames", "30", "--data-dir", data.string()}, *dir_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The start-up log names the resource folder in use, which must be the one in the prefix.
  EXPECT_NE(run.err.find("resources " + (Prefix() / "share/holdout").string()), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_regular_file(data / "GameSave.txt")) << "the data layer started and saved\n" << run.err;
  // An exit code of 0 is not enough: an error that was logged and survived also fails the test.
  EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST_F(InstallTest, VersionAndHelpAnswerOnStandardOutput) {
  const std::string bin = (Prefix() / "bin/holdout").string();
  const ProcessRun version = Exec({bin, "--version"}, *dir_);
  EXPECT_EQ(version.exitCode, 0);
  // The whole output is compared, so any extra line on standard output fails.
  EXPECT_EQ(version.out, std::string("holdout ") + HOLDOUT_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  const ProcessRun help = Exec({bin, "--help"}, *dir_);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.err, "");
  // rfind with position 0 can match only at the very start, so this tests that the text begins
  // with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: holdout [OPTION]...\n", 0), 0u) << help.out;
  for (const char* line : {"\n  -h, --help ", "\n      --version ", "\n      --assets=DIR ", "\n      --headless "})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  // Finds the longest line without its newline: for "ab\nabcd\n" the width goes from 2 to 4. Text
  // after the last newline is not measured.
  size_t width = 0, start = 0;
  for (size_t nl; (nl = help.out.find('\n', start)) != std::string::npos; start = nl + 1)
    width = std::max(width, nl - start);
  EXPECT_LT(width, 80u) << "fits a terminal";
  // An unknown option must exit with 2 and keep standard output empty, so that a pipe reading it
  // gets no error text.
  const ProcessRun bad = Exec({bin, "--no-such-option"}, *dir_);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("Try 'holdout --help'"), std::string::npos) << bad.err;
}

// The installed program plays its first scene: the start-up's home screen is up,
// seen through the automation runner's checks and its state dump.
TEST_F(InstallTest, TheInstalledGameStartsToTheHomeScreen) {
  const fs::path script = *dir_ / "home.jsonl";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the game is started.
  std::ofstream(script) << "{\"do\":\"wait\",\"seconds\":0.5}\n"
                           "{\"do\":\"expect\",\"target\":\"HomeView\",\"active\":true}\n"
                           "{\"do\":\"expect\",\"target\":\"HomeView/Btn_StartGame\",\"active\":true}\n"
                           "{\"do\":\"dump\",\"file\":\"home.json\"}\n"
                           "{\"do\":\"quit\"}\n";
  // The run gets a data folder of its own, so a save left by another test cannot change which
  // screen comes up.
  const ProcessRun run =
      Exec({(Prefix() / "bin/holdout").string(), "--headless", "--script", script.string(), "--screenshot-dir",
            (*dir_ / "shots").string(), "--data-dir", (*dir_ / "home-data").string()},
           *dir_);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  // With exceptions turned off, broken JSON gives a discarded value, which the is_object check
  // turns into an ordinary test failure.
  const auto dump = nlohmann::json::parse(ReadWholeFile(*dir_ / "shots" / "home.json"), nullptr, false);
  ASSERT_TRUE(dump.is_object());
  bool home = false;
  // The defaults let a view without one of these fields count as no match instead of throwing.
  for (const auto& v : dump["sections"]["views"])
    if (v.value("view", "") == "HomeView" && v.value("activeInHierarchy", false)) home = true;
  EXPECT_TRUE(home) << "the home screen is in the dump, shown";
}

}  // namespace
