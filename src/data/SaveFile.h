// Durable whole-file storage for the player save: atomic replace with a kept backup,
// whole-file reads that tell "absent" from "unreadable", and setting a bad file aside.
// Stateless free functions over paths (std + POSIX only); callers decide what a bad
// file means. Never write the save file by other means, or the backup loses its meaning.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace holdout::savefile {

// The system calls the storage makes, each as POSIX defines it (-1 and errno on
// failure). The default passes straight through; tests put their own in place with
// ScopedFileOps to make any step fail on demand.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, mode_t mode = 0);
  virtual ssize_t Read(int fd, void* data, size_t size);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fstat(int fd, struct stat* st);
  virtual int Lstat(const char* path, struct stat* st);
  virtual int Ftruncate(int fd, off_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
};

// The operations in use: the system's, unless a ScopedFileOps is alive.
FileOps& Ops();

// Puts `ops` in place for its lifetime and restores the previous ones after. For
// tests, on the main thread; `ops` must outlive it.
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps& ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

enum class ReadStatus {
  Missing,     // no file of that name
  Read,        // text holds the whole content (possibly empty)
  Unreadable,  // it exists but could not be read; error says why
};

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string text;
  std::string error;
};

// "<file>.bak": the previous good content, refreshed by every successful write.
std::filesystem::path BackupPath(const std::filesystem::path& file);

ReadResult ReadAll(const std::filesystem::path& file);

// Replaces file's content by bytes so that a crash at any point leaves either the old
// or the new content under the name. The old content, if any, becomes the backup.
// On failure the existing file is untouched, false is returned and error (if given)
// says which step failed.
bool WriteDurably(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// Renames file to "<file>.<tag>" (with "-2", "-3", ... appended if that name is taken)
// and makes the rename durable. movedTo receives the new path.
bool SetAside(const std::filesystem::path& file, std::string_view tag, std::filesystem::path* movedTo = nullptr,
              std::string* error = nullptr);

// Writes bytes durably to a new file "<file>.<tag>" (numbered like SetAside) and leaves
// file itself alone: a copy of content about to be changed.
bool KeepCopy(const std::filesystem::path& file, std::string_view tag, std::string_view bytes,
              std::filesystem::path* copyPath = nullptr, std::string* error = nullptr);

}  // namespace holdout::savefile
