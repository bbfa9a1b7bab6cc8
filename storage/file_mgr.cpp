#include "storage/file_mgr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "storage/record_file_io.h"

namespace file_mgr_detail {
namespace {

namespace io = record_file_io;

// One write(2) under the write lock: a record lands whole and never interleaves with another
// writer's. Writing past the stream's buffer means no record bytes can wait there to be flushed
// later, after the failure was reported.
// The lock is taken on the file now at the name: a rewrite may have put a new one in its place
// while this waited, and a record appended to the old one would be lost with it.
bool appendWhole(int fd, const char* name, const void* record, std::size_t size,
                 std::size_t recordSize) {
  std::optional<io::WriteLock> lock;
  off_t end;
  if (!io::lockFileAtName(fd, name, O_WRONLY | O_APPEND | O_CREAT, lock) ||
      !io::dropTornTail(fd, recordSize, end)) {
    return false;
  }
  if (io::writeOnce(fd, record, size) && io::syncData(fd)) return true;
  // A short or failed write, or one not on the disk, is cut back. Should the cut fail as well,
  // what was written stays: a part of a record is a torn tail, which the next append drops.
  io::cutTo(fd, end);
  return false;
}

}  // namespace

void openForAppend(OutStream& stream, const char* name) {
  if (stream.is_open()) {  // refused before the file is touched, as std::ofstream does
    stream.setstate(std::ios::failbit);
    return;
  }
  bool created;
  const int fd = io::openForAppending(name, created);
  if (stream.open(fd, std::ios::out | std::ios::app) && created && !io::syncFolderOf(name)) {
    stream.setstate(std::ios::failbit);
  }
}

void openForReading(InStream& stream, const char* name) {
  if (stream.is_open()) {
    stream.setstate(std::ios::failbit);
    return;
  }
  stream.open(io::openRegular(name, O_RDONLY), std::ios::in);
}

std::streamoff position(InStream& stream) {
  const std::streamoff at = stream.tellg();
  if (at < 0) stream.setstate(std::ios::failbit);  // libstdc++ sets no flag on a closed stream
  return at;
}

std::streamoff size(InStream& stream) {
  stream.seekg(0, std::ios::end);
  return position(stream);
}

void append(OutStream& stream, const char* name, const void* record, std::int32_t size,
            std::size_t recordSize) {
  if (size < 0 ||
      !appendWhole(stream.fd(), name, record, static_cast<std::size_t>(size), recordSize)) {
    stream.setstate(std::ios::badbit);
  }
}

}  // namespace file_mgr_detail
