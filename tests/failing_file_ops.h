#pragma once
// File operations for the save's failure branches: the chosen call of one operation
// fails with a chosen error, everything else goes to the system. A call is chosen by
// the path it works on (for rename and link, the destination; for calls on an open
// file, the path it was opened by) ending in a given text, and by its number among
// such calls.
#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "data/SaveFile.h"

namespace holdout::testing {

class FailingFileOps : public savefile::FileOps {
 public:
  enum class Op { Open, Read, Write, Fstat, Lstat, Ftruncate, Fsync, Close, Rename, Link, Unlink };

  // Fails the nth (from 1) call of `op` on a path ending in `pathEnd` with `err`;
  // nth 0 fails every such call.
  void Fail(Op op, std::string pathEnd, int err, int nth = 1) {
    op_ = op;
    pathEnd_ = std::move(pathEnd);
    err_ = err;
    nth_ = nth;
    seen_ = 0;
    failures_ = 0;
  }
  // No call fails from now on.
  void Stop() { op_.reset(); }
  int failures() const { return failures_; }

  int Open(const char* path, int flags, mode_t mode) override {
    if (Hit(Op::Open, path)) return -1;
    const int fd = FileOps::Open(path, flags, mode);
    if (fd >= 0) paths_[fd] = path;
    return fd;
  }
  ssize_t Read(int fd, void* data, size_t size) override {
    return Hit(Op::Read, PathOf(fd)) ? -1 : FileOps::Read(fd, data, size);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Hit(Op::Write, PathOf(fd)) ? -1 : FileOps::Write(fd, data, size);
  }
  int Fstat(int fd, struct stat* st) override { return Hit(Op::Fstat, PathOf(fd)) ? -1 : FileOps::Fstat(fd, st); }
  int Lstat(const char* path, struct stat* st) override { return Hit(Op::Lstat, path) ? -1 : FileOps::Lstat(path, st); }
  int Ftruncate(int fd, off_t size) override {
    return Hit(Op::Ftruncate, PathOf(fd)) ? -1 : FileOps::Ftruncate(fd, size);
  }
  int Fsync(int fd) override { return Hit(Op::Fsync, PathOf(fd)) ? -1 : FileOps::Fsync(fd); }
  int Close(int fd) override {
    const std::string path = PathOf(fd);
    paths_.erase(fd);
    if (Hit(Op::Close, path)) {
      FileOps::Close(fd);  // a failed close still releases the descriptor
      errno = err_;
      return -1;
    }
    return FileOps::Close(fd);
  }
  int Rename(const char* from, const char* to) override { return Hit(Op::Rename, to) ? -1 : FileOps::Rename(from, to); }
  int Link(const char* from, const char* to) override { return Hit(Op::Link, to) ? -1 : FileOps::Link(from, to); }
  int Unlink(const char* path) override { return Hit(Op::Unlink, path) ? -1 : FileOps::Unlink(path); }

 private:
  std::string PathOf(int fd) const {
    auto it = paths_.find(fd);
    return it == paths_.end() ? std::string() : it->second;
  }
  bool Hit(Op op, const std::string& path) {
    if (op != op_ || path.size() < pathEnd_.size() ||
        path.compare(path.size() - pathEnd_.size(), pathEnd_.size(), pathEnd_) != 0)
      return false;
    ++seen_;
    if (nth_ != 0 && seen_ != nth_) return false;
    ++failures_;
    errno = err_;
    return true;
  }

  std::optional<Op> op_;
  std::string pathEnd_;
  int err_ = EIO;
  int nth_ = 1;
  int seen_ = 0;
  int failures_ = 0;
  std::map<int, std::string> paths_;
};

}  // namespace holdout::testing
