// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The companion's changes on a file that others share: the file keeps its owner, group, mode,
// ACL and extended attributes through every change, or the change is refused; another user's
// file at NAME~ is named and left alone; a link another user planted is not followed to create
// a file. Other users are played by root with setpriv, so these need root (as CI runs).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/storage/record_files.h"

namespace {

using namespace record_files;

constexpr uid_t kOwner = 4321, kMember = 4323, kStranger = 4324;
constexpr gid_t kGroup = 4322;

class SharedFilesTest : public RecordFileTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "other users are played by root";
    RecordFileTest::SetUp();
    // A folder the group may write, as a shared one is; the test's own folder above it is open.
    ASSERT_EQ(::chmod(dir_.c_str(), 0775), 0);
    ASSERT_EQ(::chown(dir_.c_str(), 0, kGroup), 0);
  }
};

// The program run as `uid`, in group `gid` and no other.
CliRun runAs(uid_t uid, gid_t gid, const std::vector<std::string>& args) {
  return runCli({}, [&] {
    const std::string user = "--reuid=" + std::to_string(uid),
                      group = "--regid=" + std::to_string(gid);
    std::vector<const char*> argv = {"setpriv", user.c_str(), group.c_str(), "--clear-groups",
                                     VR_CLI};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    ::execvp("setpriv", const_cast<char* const*>(argv.data()));
    ::_exit(127);
  });
}

// Every extended attribute of the file at `name` but the change's note, the ACL among them.
std::map<std::string, std::string> attributesOf(const std::string& name) {
  std::map<std::string, std::string> found;
  char list[4096];
  const ssize_t size = ::listxattr(name.c_str(), list, sizeof list);
  for (ssize_t at = 0; at < size;) {
    const std::string attribute(list + at);
    at += static_cast<ssize_t>(attribute.size()) + 1;
    if (attribute == "user.video-records.replaced-by") continue;
    char value[4096];
    const ssize_t length = ::getxattr(name.c_str(), attribute.c_str(), value, sizeof value);
    found[attribute] = std::string(value, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  return found;
}

struct Protection {
  uid_t owner;
  gid_t group;
  mode_t mode;
  std::map<std::string, std::string> attributes;
  bool operator==(const Protection&) const = default;
};

Protection protectionOf(const std::string& name) {
  struct stat status;
  EXPECT_EQ(::stat(name.c_str(), &status), 0) << name;
  return {status.st_uid, status.st_gid, status.st_mode & 07777, attributesOf(name)};
}

std::string three() {
  return recordBytes("ALIEN", "RIDLEY", 1, 57, 0, 1979) +
         recordBytes("HEAT", "MANN", 2, 50, 0, 1995) +
         recordBytes("RAN", "KUROSAWA", 2, 42, 0, 1985);
}

// A file of another user with an ACL entry for a third, a narrower group mask than the mode
// would give, an attribute of its own and the set-group-ID bit, through each change its owner
// makes: each leaves the file as protected as it was, and its backup too.
TEST_F(SharedFilesTest, EveryChangeKeepsTheOwnerGroupModeAclAndAttributes) {
  if (std::system("setfacl --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setfacl";
  writeFile(path(), three());
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nDUNE,LYNCH,2,17,0,1984\n");
  ASSERT_EQ(::chown(path().c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(path().c_str(), 02640), 0);
  ASSERT_EQ(
      std::system(("setfacl -m u:" + std::to_string(kStranger) + ":rw-,m::r-- " + path()).c_str()),
      0);
  ASSERT_EQ(::setxattr(path().c_str(), "user.shelf", "B-12", 4, 0), 0);
  // A default ACL in the folder gives a new file an ACL the old one may not have had.
  ASSERT_EQ(std::system(("setfacl -d -m u:" + std::to_string(kMember) + ":rwx " + dir_).c_str()),
            0);
  const Protection before = protectionOf(path());
  ASSERT_EQ(before.attributes.count("system.posix_acl_access"), 1u);
  ASSERT_EQ(before.mode, 02640u);

  const std::vector<std::vector<std::string>> changes = {
      {"import", path("in.csv"), path()},
      {"edit", path(), "1", "--year", "1980"},
      {"delete", path(), "2"},
      {"undo", path()},
  };
  for (const auto& args : changes) {
    SCOPED_TRACE(args[0]);
    const CliRun run = runAs(kOwner, kGroup, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(protectionOf(path()) == before);
    EXPECT_TRUE(protectionOf(path("videos.dat~")) == before);
  }
  // Undo with a video stored since puts a new file in place: it too keeps all of it.
  std::ofstream(path(), std::ios::binary | std::ios::app) << recordBytes("NEW", "ONE");
  const CliRun undo = runAs(kOwner, kGroup, {"undo", path()});
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.out.find("with the 1 record stored since the change"), std::string::npos)
      << undo.out;
  EXPECT_TRUE(protectionOf(path()) == before);
}

// A member of the file's group, who may write it, cannot give a new file the owner's name: the
// change is refused, saying whose the file is, and the file stays the owner's as it was.
TEST_F(SharedFilesTest, AGroupMembersChangeThatWouldTakeTheFileOverIsRefused) {
  writeFile(path(), three());
  ASSERT_EQ(::chown(path().c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(path().c_str(), 0660), 0);
  const Protection before = protectionOf(path());
  const CliRun run = runAs(kMember, kGroup, {"edit", path(), "1", "--year", "1980"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "video-records-cli: " + path() +
                         ": cannot keep its owner and group, user 4321:group 4322, for the file "
                         "put in its place; only its owner, in that group, or root may change "
                         "it\n");
  EXPECT_TRUE(sameBytes(readFile(path()), three()));
  EXPECT_TRUE(protectionOf(path()) == before);
  EXPECT_FALSE(exists(path("videos.dat~")));
}

// In a sticky folder another user created NAME~ first: every change of the owner's, and root's,
// is refused with that user named and what to do; NAME and that file stay as they were.
TEST_F(SharedFilesTest, AnotherUsersFileAtTheBackupsNameIsNamedAndLeftAlone) {
  ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
  writeFile(path(), three());
  ASSERT_EQ(::chown(path().c_str(), kOwner, kGroup), 0);
  writeFile(path("videos.dat~"), "PLANTED");
  ASSERT_EQ(::chown(path("videos.dat~").c_str(), kStranger, kStranger), 0);
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nDUNE,LYNCH,2,17,0,1984\n");
  const std::string refused = "video-records-cli: " + path() + ": cannot keep the old file as " +
                              path("videos.dat~") +
                              ": that name holds a file of user 4324, which is not replaced; ask "
                              "user 4324 to move it away, or move the data file to a folder of "
                              "its own\n";
  for (const uid_t who : {kOwner, uid_t{0}}) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"edit", path(), "1", "--year", "1980"},
                                               {"delete", path(), "2"},
                                               {"import", path("in.csv"), path()}}) {
      SCOPED_TRACE(args[0] + " by " + std::to_string(who));
      const CliRun run = runAs(who, who == 0 ? 0 : kGroup, args);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, refused);
      EXPECT_TRUE(sameBytes(readFile(path()), three()));
      EXPECT_EQ(readFile(path("videos.dat~")), "PLANTED");
    }
  }
  // Nor does undo, even root's, swap that file in as the collection.
  const CliRun undo = runAs(0, 0, {"undo", path()});
  EXPECT_EQ(undo.status, 2);
  EXPECT_TRUE(sameBytes(readFile(path()), three()));
  EXPECT_EQ(readFile(path("videos.dat~")), "PLANTED");
}

// A link to nowhere that another user made in a folder others may write: an import through it
// would create the file it names, where that user chose. It is refused, and nothing is made.
TEST_F(SharedFilesTest, ALinkPlantedByAnotherUserIsNotFollowedToCreateAFile) {
  ASSERT_EQ(::chmod(dir_.c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(path("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(path("elsewhere/made.dat").c_str(), path().c_str()), 0);
  ASSERT_EQ(::lchown(path().c_str(), kStranger, kStranger), 0);
  writeFile(path("in.csv"), "title,owner,hours,minutes,seconds,year\nDUNE,LYNCH,2,17,0,1984\n");
  const CliRun run = runCli({"import", path("in.csv"), path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
  EXPECT_FALSE(exists(path("elsewhere/made.dat")));
  // The user's own link is followed, as ever.
  ASSERT_EQ(::lchown(path().c_str(), 0, 0), 0);
  EXPECT_EQ(runCli({"import", path("in.csv"), path()}).status, 0);
  EXPECT_TRUE(exists(path("elsewhere/made.dat")));
}

}  // namespace
