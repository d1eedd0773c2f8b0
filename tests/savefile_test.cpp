// Durable save storage: replace, backup, failure reporting, setting aside, and a
// child process killed mid-write.
#include "data/SaveFile.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "failing_file_ops.h"

namespace {

namespace fs = std::filesystem;
using holdout::savefile::ReadAll;
using holdout::savefile::ReadStatus;

// Gives each test a folder of its own under the system's temporary one, named from the process id
// and the test's name, so that tests running side by side in several processes do not meet. file_
// is only a path at first: no save exists until a test writes one.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("holdout_savefile_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that was killed may have left this very folder
    // behind; its files would upset the tests that count entries or expect no save.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "GameSave.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Goes through the same ReadAll that is under test. A failed read is recorded with EXPECT, since
  // ASSERT cannot be used in a function that returns a value, and the caller carries on with
  // whatever text came back.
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
  // The first write has nothing to replace, so it makes no backup.
  EXPECT_FALSE(fs::exists(holdout::savefile::BackupPath(file_)));

  // Longer, then shorter content: the reused backup file must not keep a tail.
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "second, the longest", &error)) << error;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "third!", &error)) << error;
  // Before this write the backup holds "second, the longest". Putting "third!" over it without
  // cutting the length would leave "third!, the longest".
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "4", &error)) << error;
  EXPECT_EQ(Content(file_), "4");
  EXPECT_EQ(Content(holdout::savefile::BackupPath(file_)), "third!");

  // Counting every entry also catches a temporary left under a name this test does not know.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2) << "only the save and its backup remain";
}

TEST_F(SaveFileTest, FailedWriteIsReportedAndLeavesOldFileIntact) {
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "older state"));
  // Two writes, so that there is a backup whose content can be seen to stay "older state".
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "good state"));
  // A folder squatting on the temporary name makes the first step fail.
  fs::create_directories(dir_ / "GameSave.txt.tmp" / "x");
  std::string error;
  EXPECT_FALSE(holdout::savefile::WriteDurably(file_, "new state", &error));
  EXPECT_NE(error.find("GameSave.txt.tmp"), std::string::npos) << error;
  EXPECT_EQ(Content(file_), "good state");
  EXPECT_EQ(Content(holdout::savefile::BackupPath(file_)), "older state");
}

// Each step of a replace failing in turn: the failure is reported naming the step,
// and the save and its backup still hold whole earlier states.
TEST_F(SaveFileTest, EveryFailingStepIsReportedAndLosesNoState) {
  using Op = holdout::testing::FailingFileOps::Op;
  // One row for a step to break: op and pathEnd choose the call, err is the errno it gives, and
  // the rest is what must hold afterwards.
  struct Case {
    const char* name;
    Op op;
    // An ending and not the whole path, because the folder's name changes with the process id.
    const char* pathEnd;
    int err;
    bool ok;            // the write still succeeds (a fallback took over)
    const char* error;  // in the reason given
    const char* file;   // the save afterwards
    const char* backup;
  };
  // Each case starts with "good" in the save and "older" in the backup. The old file is inspected
  // first, so a failure there leaves both as they were. The backup is renewed next, so later
  // failures find "good" in both. Once the rename is done the save holds "new", even though a
  // failed folder sync still makes the write report false: false does not promise that the old
  // state is still in place.
  const Case cases[] = {
      {"temporary cannot be created", Op::Open, "GameSave.txt.tmp", EACCES, false, "create", "good", "good"},
      {"disk full while writing", Op::Write, "GameSave.txt.tmp", ENOSPC, false, "write", "good", "good"},
      {"temporary cannot be cut to length", Op::Ftruncate, "GameSave.txt.tmp", EIO, false, "truncate", "good", "good"},
      {"temporary does not reach the disk", Op::Fsync, "GameSave.txt.tmp", EIO, false, "fsync", "good", "good"},
      {"temporary does not close", Op::Close, "GameSave.txt.tmp", EIO, false, "close", "good", "good"},
      {"rename over the save fails", Op::Rename, "/GameSave.txt", EXDEV, false, "rename over", "good", "good"},
      // The folder is this test's own, named after it.
      {"folder cannot be synced", Op::Fsync, "LosesNoState", EIO, false, "fsync folder", "new", "good"},
      {"folder refuses hard links", Op::Link, "GameSave.txt.bak", EPERM, true, "", "new", "good"},
      {"old file cannot be inspected", Op::Lstat, "/GameSave.txt", EACCES, false, "stat", "good", "older"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the folder but keeps it, so that no case inherits the files of the one before.
    for (auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "older"));
    ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "good"));
    // Made afresh for each case, so failures() counts this case alone.
    holdout::testing::FailingFileOps ops;
    ops.Fail(c.op, c.pathEnd, c.err);
    std::string error;
    bool ok = false;
    {
      // Put in only for the one write: the block ends before the checks, which must read the
      // folder without injected failures.
      holdout::savefile::ScopedFileOps scoped(ops);
      ok = holdout::savefile::WriteDurably(file_, "new", &error);
    }
    // Without this a case whose path ending matched nothing would look like a write that simply
    // worked.
    EXPECT_EQ(ops.failures(), 1) << "the chosen step was reached";
    EXPECT_EQ(ok, c.ok) << error;
    // The reason must name both the step and the system's own error text. A write saved by its
    // fallback has no reason to check.
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_NE(error.find(std::strerror(c.err)), std::string::npos) << error;
    }
    EXPECT_EQ(Content(file_), c.file);
    EXPECT_EQ(Content(holdout::savefile::BackupPath(file_)), c.backup);
    EXPECT_FALSE(fs::exists(dir_ / "GameSave.txt.tmp")) << "no temporary is left behind";
  }
}

TEST_F(SaveFileTest, FailedReadsAndRenamesAsideAreReportedAndTouchNothing) {
  using Op = holdout::testing::FailingFileOps::Op;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "damaged bytes"));
  holdout::testing::FailingFileOps ops;
  // Stays in place to the end of the test. It is declared after ops and so is destroyed first,
  // which keeps ops alive for as long as it is in use.
  holdout::savefile::ScopedFileOps scoped(ops);

  ops.Fail(Op::Read, "/GameSave.txt", EIO);
  auto r = ReadAll(file_);
  EXPECT_EQ(r.status, ReadStatus::Unreadable);
  EXPECT_TRUE(r.text.empty()) << "no partial content passes for the file";
  EXPECT_NE(r.error.find(std::strerror(EIO)), std::string::npos) << r.error;

  ops.Fail(Op::Open, "/GameSave.txt", EACCES);
  EXPECT_EQ(ReadAll(file_).status, ReadStatus::Unreadable) << "a file that exists but cannot be opened is not missing";

  ops.Fail(Op::Rename, ".corrupt-stamp", EROFS);
  std::string error;
  fs::path moved;
  EXPECT_FALSE(holdout::savefile::SetAside(file_, "corrupt-stamp", &moved, &error));
  EXPECT_NE(error.find(std::strerror(EROFS)), std::string::npos) << error;
  EXPECT_TRUE(moved.empty());
  // Content reads through the same substitute, so the failures have to be stopped before the file
  // can be checked.
  ops.Stop();
  EXPECT_EQ(Content(file_), "damaged bytes");
  EXPECT_FALSE(fs::exists(dir_ / "GameSave.txt.corrupt-stamp"));
}

TEST_F(SaveFileTest, BackupSharingTheSaveFileIsNeverWrittenInto) {
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "current"));
  // What a write interrupted between linking the backup and the rename leaves.
  ASSERT_EQ(::link(file_.c_str(), holdout::savefile::BackupPath(file_).c_str()), 0);
  // After the link both names lead to one file, so writing into the backup in place would change
  // the save as well. The backup has to end as a separate file holding "current".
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

  // A folder under the save's name exists but has no content to read, which must not be taken for
  // a save that was never made.
  fs::create_directories(file_);
  auto dirRead = ReadAll(file_);
  EXPECT_EQ(dirRead.status, ReadStatus::Unreadable);
  EXPECT_FALSE(dirRead.error.empty());
  fs::remove(file_);

  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, ""));
  auto empty = ReadAll(file_);
  // An empty save is a successful read: callers have to go by the status, as the text is empty in
  // the other cases too.
  EXPECT_EQ(empty.status, ReadStatus::Read);
  EXPECT_EQ(empty.text, "");
}

TEST_F(SaveFileTest, SetAsideNeverReplacesAnEarlierCopy) {
  fs::path first, second;
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "bad one"));
  ASSERT_TRUE(holdout::savefile::SetAside(file_, "corrupt-stamp", &first));
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, "bad two"));
  // The same stamp again: the name is taken by the first copy, so this one gets "-2" at its end.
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
  // For n = 1 the pad is 100 + 7919 % 3000 = 2019 times 'b'; for n = 2 it is 100 + 15838 % 3000 =
  // 938 times 'c'.
  j["pad"] = std::string(static_cast<size_t>(100 + (n * 7919) % 3000), static_cast<char>('a' + n % 26));
  return j.dump();
}

// The writer reports each finished write on a pipe; the kill comes after k reports,
// so it lands in the middle of a later write whatever the machine's speed, and the k
// finished writes must all be in the file.
TEST_F(SaveFileTest, KilledWriterAlwaysLeavesOneCompleteState) {
  ASSERT_TRUE(holdout::savefile::WriteDurably(file_, StateText(0)));
  // A fixed seed repeats the same row of k values in each run; the exact moment of a kill still
  // varies.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> finished(0, 6);
  long last = 0;
  for (int kill = 0; kill < 200; ++kill) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      for (long n = last + 1;; ++n) {
        // The child is a copy of the test process, so it leaves by _exit, which skips the exit
        // handlers and the test framework's reporting.
        if (!holdout::savefile::WriteDurably(file_, StateText(n))) ::_exit(3);
        if (::write(pipeFds[1], "w", 1) != 1) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    const int k = finished(rng);
    for (int got = 0; got < k;) {
      char c;
      // With the parent's write end closed, a child that died makes this return 0 instead of
      // waiting for ever.
      const ssize_t n = ::read(pipeFds[0], &c, 1);
      ASSERT_EQ(n, 1) << "the writer stopped by itself";
      ++got;
    }
    ::kill(child, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that left through _exit(3) or _exit(4) did not die of a signal and is caught here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;

    auto r = ReadAll(file_);
    ASSERT_EQ(r.status, ReadStatus::Read) << "after kill " << kill << ": " << r.error;
    // The last argument turns exceptions off: broken text gives a discarded value, which the next
    // line can report with the kill's number.
    auto parsed = nlohmann::json::parse(r.text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "after kill " << kill << " the save does not parse";
    long seq = parsed.at("seq").get<long>();
    ASSERT_EQ(r.text, StateText(seq)) << "after kill " << kill;
    // With last = 10 and k = 3, states 11 to 13 were reported, so seq is at least 13. It may be
    // higher, since the writer runs on until the signal arrives.
    ASSERT_GE(seq, last + k) << "after kill " << kill << ": a write reported finished is not in the file";
    last = seq;

    auto bak = ReadAll(holdout::savefile::BackupPath(file_));
    // A kill may leave no backup to read, and that is accepted; one that can be read must be a
    // whole state.
    if (bak.status == ReadStatus::Read) {
      auto b = nlohmann::json::parse(bak.text, nullptr, false);
      ASSERT_FALSE(b.is_discarded()) << "after kill " << kill << " the backup does not parse";
      EXPECT_EQ(bak.text, StateText(b.at("seq").get<long>()));
    }
  }
}

}  // namespace
