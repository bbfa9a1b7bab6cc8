#include "storage/file_mgr.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#ifndef __GLIBCXX__
#error "descriptorOf reaches the descriptor inside libstdc++'s std::filebuf"
#endif

namespace file_mgr_detail {
namespace {

// The standard streams cannot sync to the disk, lock or cut a file; their descriptor can.
struct FilebufAccess : std::filebuf {
  static int descriptor(std::filebuf& buffer) { return (buffer.*&FilebufAccess::_M_file).fd(); }
};

int descriptorOf(std::ios& stream) {
  return FilebufAccess::descriptor(*static_cast<std::filebuf*>(stream.rdbuf()));
}

// Held by every writer of this program from the size check to the last cut, so that none takes
// another's write in progress (whose size grows page by page) for a torn tail. Advisory: it
// keeps no reader or other program out.
class WriteLock {
 public:
  explicit WriteLock(int fd) : fd_(fd) {
    int result;
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    held_ = result == 0;
  }
  ~WriteLock() {
    if (held_) ::flock(fd_, LOCK_UN);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

bool exists(const char* name) {
  struct stat status;
  return ::stat(name, &status) == 0 || errno != ENOENT;
}

// A new file's name lives in its folder; without this sync a crash can lose the file and with
// it every record that was reported stored.
bool syncFolderOf(const char* name) {
  const std::string path(name);
  const auto slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

bool syncData(int fd) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool cutTo(int fd, off_t length) {
  while (::ftruncate(fd, length) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// One write(2): a record lands whole or not at all even when the process is killed, and never
// interleaves with another writer's. Writing past the stream's buffer means no record bytes can
// wait there to be flushed later, after the failure was reported.
bool appendWhole(int fd, const void* record, std::size_t size, std::size_t recordSize) {
  const WriteLock lock(fd);
  struct stat status;
  if (!lock.held() || ::fstat(fd, &status) != 0) return false;
  const bool regular = S_ISREG(status.st_mode);
  off_t end = status.st_size;
  // Bytes past the last whole record (a write torn by a crash) are no record; appending after
  // them would put this record and every later one out of step.
  if (regular && end % static_cast<off_t>(recordSize) != 0) {
    end -= end % static_cast<off_t>(recordSize);
    if (!cutTo(fd, end)) return false;
  }
  ssize_t written;
  do {
    written = ::write(fd, record, size);
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(size) && syncData(fd)) return true;
  // A short or failed write, or one not on the disk, must leave no part of the record behind.
  if (regular) cutTo(fd, end);
  return false;
}

}  // namespace

void openForAppend(std::ofstream& stream, const char* name) {
  const bool existed = exists(name);
  const std::ios::iostate before = stream.rdstate();
  stream.open(name, std::ios::out | std::ios::app | std::ios::binary);
  const bool opened = !stream.fail();
  stream.setstate(before);  // libstdc++ clears the flags on a successful open
  if (opened && !existed && !syncFolderOf(name)) stream.setstate(std::ios::failbit);
}

void openForReading(std::ifstream& stream, const char* name) {
  const std::ios::iostate before = stream.rdstate();
  stream.open(name, std::ios::in | std::ios::binary);
  if (!stream.fail()) {
    // A folder opens for reading on Linux and measures as a huge size; it holds no records.
    struct stat status;
    if (::fstat(descriptorOf(stream), &status) != 0 || S_ISDIR(status.st_mode)) {
      stream.close();
      stream.setstate(std::ios::failbit);
    }
  }
  stream.setstate(before);  // libstdc++ clears the flags on a successful open
}

std::streamoff position(std::ifstream& stream) {
  const std::streamoff at = stream.tellg();
  if (at < 0) stream.setstate(std::ios::failbit);  // libstdc++ sets no flag on a closed stream
  return at;
}

std::streamoff size(std::ifstream& stream) {
  stream.seekg(0, std::ios::end);
  return position(stream);
}

void append(std::ofstream& stream, const void* record, std::int32_t size, std::size_t recordSize) {
  if (size < 0 ||
      !appendWhole(descriptorOf(stream), record, static_cast<std::size_t>(size), recordSize)) {
    stream.setstate(std::ios::badbit);
  }
}

}  // namespace file_mgr_detail
