// Durable save storage: replace, backup, failure reporting, setting aside, and a
// child process killed mid-write.
#include "data/SaveFile.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using holdout::savefile::ReadAll;
using holdout::savefile::ReadStatus;

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("holdout_savefile_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "GameSave.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Content(const fs::path& p) {
    auto r = ReadAll(p);
    EXPECT_EQ(r.status, ReadStatus::Read) << p << ": " << r.error;
    return r.text;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(SaveFileTest, ReplaceKeepsPreviousContentAsBackupAndLeavesNoTemporary) {
  std::string error;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "first", &error)) << error;
  EXPECT_EQ(Content(file_), "first");
  EXPECT_FALSE(fs::exists(holdout::savefile::BackupPath(file_)));

  // Longer, then shorter content: the reused backup file must not keep a tail.
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "second, the longest", &error)) << error;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "third!", &error)) << error;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "4", &error)) << error;
  EXPECT_EQ(Content(file_), "4");
  EXPECT_EQ(Content(holdout::savefile::BackupPath(file_)), "third!");

  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2) << "only the save and its backup remain";
}

TEST_F(SaveFileTest, FailedWriteIsReportedAndLeavesOldFileIntact) {
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "older state"));
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "good state"));
  // A folder squatting on the temporary name makes the first step fail.
  fs::create_directories(dir_ / "GameSave.txt.tmp" / "x");
  std::string error;
  EXPECT_FALSE(holdout::savefile::WriteDurably(file_, "new state", &error));
  EXPECT_NE(error.find("GameSave.txt.tmp"), std::string::npos) << error;
  EXPECT_EQ(Content(file_), "good state");
  EXPECT_EQ(Content(holdout::savefile::BackupPath(file_)), "older state");
}

TEST_F(SaveFileTest, BackupSharingTheSaveFileIsNeverWrittenInto) {
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "current"));
  // What a write interrupted between linking the backup and the rename leaves.
  ASSERT_EQ(::link(file_.c_str(), holdout::savefile::BackupPath(file_).c_str()), 0);
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "next state"));
  EXPECT_EQ(Content(file_), "next state");
  EXPECT_EQ(Content(holdout::savefile::BackupPath(file_)), "current");
}

TEST_F(SaveFileTest, WriteIntoMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(holdout::savefile::WriteDurably(dir_ / "absent" / "GameSave.txt", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SaveFileTest, ReadTellsMissingFromUnreadable) {
  EXPECT_EQ(ReadAll(file_).status, ReadStatus::Missing);

  fs::create_directories(file_);
  auto dirRead = ReadAll(file_);
  EXPECT_EQ(dirRead.status, ReadStatus::Unreadable);
  EXPECT_FALSE(dirRead.error.empty());
  fs::remove(file_);

  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, ""));
  auto empty = ReadAll(file_);
  EXPECT_EQ(empty.status, ReadStatus::Read);
  EXPECT_EQ(empty.text, "");
}

TEST_F(SaveFileTest, SetAsideNeverReplacesAnEarlierCopy) {
  fs::path first, second;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "bad one"));
  ASSERT_TRUE(holdout::savefile::SetAside(file_, "corrupt-stamp", &first));
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "bad two"));
  ASSERT_TRUE(holdout::savefile::SetAside(file_, "corrupt-stamp", &second));

  EXPECT_EQ(first, dir_ / "GameSave.txt.corrupt-stamp");
  EXPECT_EQ(second, dir_ / "GameSave.txt.corrupt-stamp-2");
  EXPECT_EQ(Content(first), "bad one");
  EXPECT_EQ(Content(second), "bad two");
  EXPECT_FALSE(fs::exists(file_));
}

// State n of the crash test: its length varies with n so a torn or mixed write
// cannot pass for a whole one.
std::string StateText(long n) {
  nlohmann::ordered_json j;
  j["seq"] = n;
  j["pad"] = std::string(static_cast<size_t>(100 + (n * 7919) % 3000), static_cast<char>('a' + n % 26));
  return j.dump();
}

TEST_F(SaveFileTest, KilledWriterAlwaysLeavesOneCompleteState) {
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, StateText(0)));
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayUs(0, 8000);
  long last = 0;
  int advanced = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int kill = 0; kill < 200; ++kill) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (long n = last + 1;; ++n) {
        if (!holdout::savefile::WriteDurably(file_, StateText(n))) ::_exit(3);
      }
    }
    ::usleep(static_cast<useconds_t>(delayUs(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;

    auto r = ReadAll(file_);
    ASSERT_EQ(r.status, ReadStatus::Read) << "after kill " << kill << ": " << r.error;
    auto parsed = nlohmann::json::parse(r.text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "after kill " << kill << " the save does not parse";
    long seq = parsed.at("seq").get<long>();
    ASSERT_EQ(r.text, StateText(seq)) << "after kill " << kill;
    ASSERT_GE(seq, last) << "the save went back in time";
    if (seq > last) ++advanced;
    last = seq;

    auto bak = ReadAll(holdout::savefile::BackupPath(file_));
    if (bak.status == ReadStatus::Read) {
      auto b = nlohmann::json::parse(bak.text, nullptr, false);
      ASSERT_FALSE(b.is_discarded()) << "after kill " << kill << " the backup does not parse";
      EXPECT_EQ(bak.text, StateText(b.at("seq").get<long>()));
    }
  }
  EXPECT_GT(advanced, 5) << "the writer must complete writes between kills, or the test proves nothing";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
