// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
//
// The rollback record beside a record file: what an import under way or interrupted has added is
// neither counted nor read, and the next writer cuts it off. Records of an interrupted import are
// laid out here as such an import leaves them; killed imports are in the reliability tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "record_files.h"
#include "storage/batch_append.h"
#include "storage/file_mgr.h"

namespace {

using namespace record_files;
using RollbackRecordTest = RecordFileTest;

std::string records(int count, const std::string& title) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += recordBytes(title + std::to_string(i), "O", 1, 2, 3, i);
  return bytes;
}

void submit(FileMgr<Selection>& files, const std::string& record) {
  files.openWrite();
  files.writeRecord(record.data(), kRecord, -1);
  files.closeWrite();
}

std::string batchOf(const std::string& name, const std::string& bytes) {
  BatchAppend batch(name.c_str(), kRecord);
  for (std::size_t at = 0; at < bytes.size(); at += kRecord) batch.add(bytes.data() + at);
  batch.commit();
  return readFile(name);
}

// A file of three records, then what an interrupted import left (two records and part of a
// third), with the rollback record as the import left it.
TEST_F(RollbackRecordTest, ReadersStopAtTheRecordedSizeAndTheNextWriterCutsBackToIt) {
  const std::string before = records(3, "BEFORE");
  const std::string left = records(2, "IMPORT") + recordBytes("TORN", "X").substr(0, 40);
  const std::string added = recordBytes("ADDED", "BY A WRITER");
  writeFile(path(), "");  // rewritten for each case, in place: the record names its inode
  writeFile(path("other.dat"), "");
  const std::string whole = rollbackRecordFor(path(), 324);
  struct Case {
    const char* what;
    std::string rollback;
    std::string file;
    std::string readable;  // what a reader sees
    std::string written;   // the file after one more record
  } cases[] = {
      {"a whole record", whole, before + left, before, before + added},
      // A crash while it was written: its import had appended nothing, and it says nothing.
      {"one cut short", whole.substr(0, whole.size() - 3), before + left,
       before + records(2, "IMPORT"), before + records(2, "IMPORT") + added},
      {"an empty one", "", before, before, before + added},
      // The file was cut shorter by hand since: it is never lengthened.
      {"one past the end", rollbackRecordFor(path(), 1080), before, before, before + added},
      // Another file was moved over the one the import was for.
      {"one for another file", rollbackRecordFor(path("other.dat"), 324), before + left,
       before + records(2, "IMPORT"), before + records(2, "IMPORT") + added},
  };
  for (const bool byBatch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (byBatch ? ", then a batch" : ", then a record"));
      writeFile(path(), c.file);
      writeFile(path("videos.dat.rollback"), c.rollback);
      FileMgr<Selection> files;
      files.setFileName(path().c_str());
      EXPECT_EQ(files.recordCount(), static_cast<std::int32_t>(c.readable.size() / kRecord));
      expectPass(files, c.readable);
      EXPECT_EQ(readFile(path()), c.file) << "readers change nothing";
      EXPECT_EQ(readFile(path("videos.dat.rollback")), c.rollback);

      if (byBatch) {
        EXPECT_EQ(batchOf(path(), added), c.written);
      } else {
        submit(files, added);
        EXPECT_EQ(readFile(path()), c.written);
      }
      EXPECT_FALSE(exists(path("videos.dat.rollback")));
      EXPECT_EQ(files.recordCount(), static_cast<std::int32_t>(c.written.size() / kRecord));
    }
  }
}

TEST_F(RollbackRecordTest, AFileReachedThroughALinkHasItsRecordBesideTheFileItself) {
  ASSERT_EQ(::mkdir(path("real").c_str(), 0700), 0);
  const std::string before = records(2, "BEFORE");
  writeFile(path("real/videos.dat"), before + records(1, "IMPORT"));
  writeFile(path("real/videos.dat.rollback"), rollbackRecordFor(path("real/videos.dat"), 216));
  ASSERT_EQ(::symlink("real/videos.dat", path("link.dat").c_str()), 0);
  FileMgr<Selection> files;
  files.setFileName(path("link.dat").c_str());
  EXPECT_EQ(files.recordCount(), 2);
  submit(files, records(1, "ADDED"));
  EXPECT_EQ(readFile(path("real/videos.dat")), before + records(1, "ADDED"));
  EXPECT_FALSE(exists(path("real/videos.dat.rollback")));
}

// In one process, through separate opens of the file, as another process would see it.
TEST_F(RollbackRecordTest, WhileABatchRunsOnlyTheRecordsBeforeItAreCountedAndRead) {
  const std::string before = records(3, "BEFORE");
  writeFile(path(), before);
  FileMgr<Selection> files;
  files.setFileName(path().c_str());
  files.openRead();  // a pass under way when the batch starts
  Selection record;
  EXPECT_EQ(files.readRecord(&record, kRecord), 0);

  const std::string batchBytes = records(9000, "B");  // more than one buffer: some are written
  std::optional<BatchAppend> batch(std::in_place, path().c_str(), kRecord);
  for (std::size_t at = 0; at < batchBytes.size(); at += kRecord) batch->add(&batchBytes[at]);
  ASSERT_GT(readFile(path()).size(), before.size()) << "the batch has written records";
  EXPECT_TRUE(exists(path("videos.dat.rollback")));

  EXPECT_EQ(files.recordCount(), 3);
  EXPECT_EQ(files.readRecord(&record, kRecord), 108);
  EXPECT_EQ(files.readRecord(&record, kRecord), 216);
  EXPECT_EQ(thrown([&] { files.readRecord(&record, kRecord); }), "EndOfFile");
  EXPECT_EQ(bytesOf(record), before.substr(216)) << "nothing of the batch reaches the buffer";
  expectPass(files, before);

  batch->commit();
  EXPECT_FALSE(exists(path("videos.dat.rollback")));
  batch.reset();
  EXPECT_EQ(files.recordCount(), 9003);
  expectPass(files, before + batchBytes);
}

// A pass that began while a batch was under way, which is then given up and followed by one
// record: the pass reads that record, not the batch's bytes its stream had read ahead.
TEST_F(RollbackRecordTest, APassNeverShowsABatchThatWasRolledBack) {
  const std::string before = records(3, "BEFORE");
  writeFile(path(), before);
  const std::string batchBytes = records(9000, "B");
  std::optional<BatchAppend> batch(std::in_place, path().c_str(), kRecord);
  for (std::size_t at = 0; at < batchBytes.size(); at += kRecord) batch->add(&batchBytes[at]);

  FileMgr<Selection> reader;
  reader.setFileName(path().c_str());
  reader.openRead();
  Selection record;
  EXPECT_EQ(reader.readRecord(&record, kRecord), 0);

  batch->rollBack();  // as a signal handler would, before the object goes
  EXPECT_EQ(readFile(path()), before);
  EXPECT_FALSE(exists(path("videos.dat.rollback")));
  batch.reset();
  EXPECT_EQ(readFile(path()), before) << "a second roll-back changes nothing";

  FileMgr<Selection> writer;
  writer.setFileName(path().c_str());
  const std::string added = recordBytes("ADDED", "AFTER THE BATCH");
  submit(writer, added);
  EXPECT_EQ(reader.readRecord(&record, kRecord), 108);
  EXPECT_EQ(reader.readRecord(&record, kRecord), 216);
  EXPECT_EQ(reader.readRecord(&record, kRecord), 324);
  EXPECT_EQ(bytesOf(record), added);
  EXPECT_EQ(thrown([&] { reader.readRecord(&record, kRecord); }), "EndOfFile");
}

}  // namespace
