// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
#include "storage/file/file_protection.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "storage/file/change_note.h"

namespace file_protection {
namespace {

// The names of the extended attributes of the file open at `fd` that this user may see; none
// where the file system keeps none. False with errno on a failure.
bool attributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grown meanwhile
    if (got < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::string attribute(list.c_str() + at);
      at += attribute.size() + 1;
      if (!attribute.empty()) names.push_back(attribute);
    }
    return true;
  }
}

// The value of the attribute `attribute` of the file open at `fd`. False with errno on a failure.
bool attributeValue(int fd, const std::string& attribute, std::string& value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, attribute.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, attribute.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    value.resize(static_cast<std::size_t>(got));
    return true;
  }
}

FileResult<void> copyAttributes(int old, int out, const std::string& name) {
  std::vector<std::string> had, fresh;
  if (!attributeNames(old, had)) {
    return failedCall(name, FileStep::write, "cannot read its extended attributes", errno);
  }
  if (!attributeNames(out, fresh)) {
    return failedCall(name, FileStep::write, "cannot read the extended attributes of the new file",
                      errno);
  }
  const std::set<std::string> kept(had.begin(), had.end());
  // What the folder gives a new file (a default ACL) and the old one had not.
  for (const std::string& attribute : fresh) {
    if (kept.count(attribute) == 0 && ::fremovexattr(out, attribute.c_str()) != 0) {
      return failedCall(
          name, FileStep::write,
          "cannot leave out the attribute " + attribute + " that its folder gives a new file",
          errno);
    }
  }
  std::string value, there;
  for (const std::string& attribute : had) {
    if (attribute == kChangeNoteAttribute) continue;  // it tells of this file's own change
    if (!attributeValue(old, attribute, value)) {
      return failedCall(name, FileStep::write, "cannot read its extended attribute " + attribute,
                        errno);
    }
    if (attributeValue(out, attribute, there) && there == value) continue;
    if (::fsetxattr(out, attribute.c_str(), value.data(), value.size(), 0) != 0) {
      return failedCall(
          name, FileStep::write,
          "cannot keep its extended attribute " + attribute + " for the file put in its place",
          errno);
    }
  }
  return {};
}

}  // namespace

std::string accountName(unsigned id, bool group) {
  char buffer[4096];
  struct passwd user;
  struct passwd* foundUser = nullptr;
  struct group team;
  struct group* foundGroup = nullptr;
  if (group && ::getgrgid_r(id, &team, buffer, sizeof buffer, &foundGroup) == 0 && foundGroup) {
    return foundGroup->gr_name;
  }
  if (!group && ::getpwuid_r(id, &user, buffer, sizeof buffer, &foundUser) == 0 && foundUser) {
    return foundUser->pw_name;
  }
  return (group ? "group " : "user ") + std::to_string(id);
}

std::optional<std::vector<std::pair<std::string, std::string>>> keptAttributes(int fd) {
  std::vector<std::string> names;
  if (!attributeNames(fd, names)) return std::nullopt;
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& attribute : names) {
    if (attribute == kChangeNoteAttribute) continue;
    std::string value;
    if (!attributeValue(fd, attribute, value)) return std::nullopt;
    kept.emplace_back(attribute, value);
  }
  return kept;
}

FileResult<void> copyProtection(int old, const struct stat& oldStatus, int out,
                                const std::string& name) {
  const mode_t mode = oldStatus.st_mode & 07777;
  // Only root may give a file away, and only to a group of one's own: a file that cannot keep
  // its owner and group is not this user's to replace, as the new one would be the user's.
  if (::fchown(out, oldStatus.st_uid, oldStatus.st_gid) != 0) {
    return refusal(name, FileStep::write,
                   "cannot keep its owner and group, " + accountName(oldStatus.st_uid) + ":" +
                       accountName(oldStatus.st_gid, true) +
                       ", for the file put in its place; only its owner, in that group, or "
                       "root may change it",
                   errno);
  }
  // After the owner: a change of owner may clear the set-user-ID and set-group-ID bits.
  if (::fchmod(out, mode) != 0) {
    return failedCall(name, FileStep::write,
                      "cannot give the new file the permissions of the old one", errno);
  }
  if (FileResult<void> kept = copyAttributes(old, out, name); !kept) return kept;
  // An ACL set carries the permission bits with it; the set-ID bits must be as they were too.
  struct stat now;
  if (::fstat(out, &now) != 0) {
    return failedCall(name, FileStep::write, "measuring the new file", errno);
  }
  if ((now.st_mode & 07777) != mode &&
      (::fchmod(out, mode) != 0 || ::fstat(out, &now) != 0 || (now.st_mode & 07777) != mode)) {
    return refusal(name, FileStep::write, "cannot give the new file the permissions of the old one",
                   EPERM);
  }
  return {};
}

}  // namespace file_protection
