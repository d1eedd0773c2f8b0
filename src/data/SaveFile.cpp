/*
 * Replaces whole files by filling a neighbouring ".tmp" name, syncing it and renaming it over the
 * target, and reads them back whole. WriteDurably drives the order: the old backup's storage
 * becomes the temporary file, RefreshBackup keeps the current content under the backup name, and
 * only then does the rename drop it from the main name. SetAside and KeepCopy first pick an unused
 * neighbouring name. System calls go through Ops(), so a substituted FileOps sees each step.
 * Writes to one file must not overlap, because they would share the same ".tmp" name.
 */
#include "data/SaveFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace holdout::savefile {

int FileOps::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileOps::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
ssize_t FileOps::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileOps::Fstat(int fd, struct stat* st) { return ::fstat(fd, st); }
int FileOps::Lstat(const char* path, struct stat* st) { return ::lstat(path, st); }
int FileOps::Ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::Link(const char* from, const char* to) { return ::link(from, to); }
int FileOps::Unlink(const char* path) { return ::unlink(path); }

namespace {

// Returns a reference to the pointer itself, which lets ScopedFileOps swap it. The function-local
// statics are built on first use, so callers do not depend on initialization order between source
// files.
FileOps*& Current() {
  static FileOps system;
  static FileOps* current = &system;
  return current;
}

}  // namespace

FileOps& Ops() { return *Current(); }

// Scopes may nest if they end in reverse order, since each one restores the pointer it found.
ScopedFileOps::ScopedFileOps(FileOps& ops) : previous_(Current()) { Current() = &ops; }
ScopedFileOps::~ScopedFileOps() { Current() = previous_; }

namespace {

namespace fs = std::filesystem;

// The constant false result lets callers report and return in one statement. err is passed in
// because cleanup calls such as Close can overwrite errno; callers that clean up first save it
// beforehand.
bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

// A bare name such as "a.json" has an empty parent, and an empty path cannot be opened, so the
// current folder stands in.
fs::path FolderOf(const fs::path& file) {
  fs::path dir = file.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

// A write may accept fewer bytes than asked: if 4096 of 10000 are taken, the next round offers the
// remaining 5904. EINTR means nothing was written, so the same range is tried again.
bool WriteAllFd(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = Ops().Write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolder(const fs::path& dir, std::string* error) {
  int fd = Ops().Open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "open folder " + dir.string(), errno);
  if (Ops().Fsync(fd) != 0) {
    int err = errno;
    Ops().Close(fd);
    return Fail(error, "fsync folder " + dir.string(), err);
  }
  Ops().Close(fd);
  return true;
}

// Writes bytes over path's content (creating it), cuts it to their length, fsyncs it.
bool WriteSynced(const fs::path& path, std::string_view bytes, std::string* error) {
  // There is no O_TRUNC, so a reused file keeps its allocated blocks. The later Ftruncate is
  // therefore essential: 4200 new bytes over 5000 old ones would otherwise leave 800 stale bytes
  // at the end.
  int fd = Ops().Open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(error, "create " + path.string(), errno);
  if (!WriteAllFd(fd, bytes)) {
    int err = errno;
    Ops().Close(fd);
    return Fail(error, "write " + path.string(), err);
  }
  if (Ops().Ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    int err = errno;
    Ops().Close(fd);
    return Fail(error, "truncate " + path.string(), err);
  }
  if (Ops().Fsync(fd) != 0) {
    int err = errno;
    Ops().Close(fd);
    return Fail(error, "fsync " + path.string(), err);
  }
  // Some file systems report a delayed write error only at close, so this result counts too.
  if (Ops().Close(fd) != 0) return Fail(error, "close " + path.string(), errno);
  return true;
}

// Makes backup hold file's current content. A hard link costs no copy; folders that
// refuse links get a synced copy instead.
bool RefreshBackup(const fs::path& file, const fs::path& backup, std::string* error) {
  // link refuses an existing target name, so the old backup has to go first; its absence is fine.
  if (Ops().Unlink(backup.c_str()) != 0 && errno != ENOENT)
    return Fail(error, "remove old backup " + backup.string(), errno);
  if (Ops().Link(file.c_str(), backup.c_str()) == 0) return true;
  ReadResult old = ReadAll(file);
  if (old.status != ReadStatus::Read) {
    if (error) *error = "copy to backup: " + old.error;
    return false;
  }
  fs::path tmp = WithSuffix(backup, ".tmp");
  if (!WriteSynced(tmp, old.text, error)) {
    Ops().Unlink(tmp.c_str());
    return false;
  }
  if (Ops().Rename(tmp.c_str(), backup.c_str()) != 0) {
    int err = errno;
    Ops().Unlink(tmp.c_str());
    return Fail(error, "rename backup " + backup.string(), err);
  }
  return true;
}

}  // namespace

fs::path BackupPath(const fs::path& file) { return WithSuffix(file, ".bak"); }

ReadResult ReadAll(const fs::path& file) {
  ReadResult r;
  int fd = Ops().Open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    // The default status is Missing, so r is returned as built.
    if (err == ENOENT) return r;
    r.status = ReadStatus::Unreadable;
    r.error = "open " + file.string() + ": " + std::strerror(err);
    return r;
  }
  struct stat st {};
  // Opening a folder read-only succeeds, so the kind of file has to be checked separately.
  if (Ops().Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Ops().Close(fd);
    r.status = ReadStatus::Unreadable;
    r.error = file.string() + " is not a regular file";
    return r;
  }
  char buf[16384];
  for (;;) {
    ssize_t n = Ops().Read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      Ops().Close(fd);
      r.status = ReadStatus::Unreadable;
      // Drops the part already read, so a partial text cannot pass for the whole content.
      r.text.clear();
      r.error = "read " + file.string() + ": " + std::strerror(err);
      return r;
    }
    if (n == 0) break;
    r.text.append(buf, static_cast<size_t>(n));
  }
  Ops().Close(fd);
  r.status = ReadStatus::Read;
  return r;
}

bool WriteDurably(const fs::path& file, std::string_view bytes, std::string* error) {
  const fs::path tmp = WithSuffix(file, ".tmp");
  const fs::path backup = BackupPath(file);
  struct stat st {};
  bool haveFile = false;
  if (Ops().Lstat(file.c_str(), &st) == 0) {
    haveFile = true;
  } else if (errno != ENOENT) {
    // With any other error it is unknown whether a current file exists, so the write stops before
    // touching the backup or the temporary file.
    return Fail(error, "stat " + file.string(), errno);
  }
  // The old backup is about to be replaced by the current file, so its blocks take
  // the new content: overwriting allocated blocks costs far less to sync than a new
  // file. Without a current file the backup may be the only good copy; keep it.
  if (haveFile) {
    // A backup that is another name of the current file (an interrupted earlier
    // write can leave that) must not be written into.
    struct stat b {};
    if (Ops().Lstat(backup.c_str(), &b) == 0) {
      // Inode numbers are unique only within one device, so both values must match to prove it is
      // the same file.
      if (b.st_ino == st.st_ino && b.st_dev == st.st_dev)
        Ops().Unlink(backup.c_str());
      else
        Ops().Rename(backup.c_str(), tmp.c_str());
    }
    struct stat t {};
    // WriteSynced overwrites in place, so a temporary name sharing the current file's inode would
    // destroy the live content; unlinking removes just that name.
    if (Ops().Lstat(tmp.c_str(), &t) == 0 && t.st_ino == st.st_ino && t.st_dev == st.st_dev) Ops().Unlink(tmp.c_str());
  }
  // By the time a step fails, the old backup may already have been consumed as the temporary file.
  // The backup is then remade from the untouched current file, with nullptr so that the first
  // error message survives.
  auto undo = [&] {
    Ops().Unlink(tmp.c_str());
    struct stat b {};
    if (haveFile && Ops().Lstat(backup.c_str(), &b) != 0) RefreshBackup(file, backup, nullptr);
  };
  if (!WriteSynced(tmp, bytes, error)) {
    undo();
    return false;
  }
  if (haveFile && !RefreshBackup(file, backup, error)) {
    undo();
    return false;
  }
  // With content A in the file and B arriving, the backup already names A here, so the rename
  // switches the main name to B while A stays reachable.
  if (Ops().Rename(tmp.c_str(), file.c_str()) != 0) {
    int err = errno;
    undo();
    return Fail(error, "rename over " + file.string(), err);
  }
  return SyncFolder(FolderOf(file), error);
}

// A name "<file>.<tag>" that nothing uses yet, numbered when the plain one is taken.
static bool FreeSideName(const fs::path& file, std::string_view tag, fs::path* out, std::string* error) {
  std::string dotTag(1, '.');
  dotTag.append(tag);
  const fs::path base = WithSuffix(file, dotTag);
  fs::path target = base;
  struct stat st {};
  // Tries "x.tag", then "x.tag-2" up to "x.tag-1000", and gives up when all are taken. Lstat does
  // not follow links, so a dangling symbolic link also counts as taken.
  for (int n = 2; Ops().Lstat(target.c_str(), &st) == 0; ++n) {
    if (n > 1000) return Fail(error, "no free name next to " + base.string(), EEXIST);
    std::string suffix(1, '-');
    suffix += std::to_string(n);
    target = WithSuffix(base, suffix);
  }
  *out = target;
  return true;
}

bool SetAside(const fs::path& file, std::string_view tag, fs::path* movedTo, std::string* error) {
  fs::path target;
  if (!FreeSideName(file, tag, &target, error)) return false;
  if (Ops().Rename(file.c_str(), target.c_str()) != 0)
    return Fail(error, "rename " + file.string() + " to " + target.string(), errno);
  // The rename has already happened, so movedTo is filled in even if the folder sync below returns
  // false.
  if (movedTo) *movedTo = target;
  return SyncFolder(FolderOf(file), error);
}

bool KeepCopy(const fs::path& file, std::string_view tag, std::string_view bytes, fs::path* copyPath,
              std::string* error) {
  fs::path target;
  if (!FreeSideName(file, tag, &target, error)) return false;
  // The target name is unused, so WriteDurably finds no current file and makes no backup for the
  // copy.
  if (!WriteDurably(target, bytes, error)) return false;
  if (copyPath) *copyPath = target;
  return true;
}

}  // namespace holdout::savefile
