// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Runs a command's work on a record file and gives back what it wrote to its output.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "cli/terminal/cli_error.h"
#include "cli/terminal/output.h"
#include "storage/file/record_reader.h"
#include "tests/storage/record_files.h"

// `work(reader, output)` reads `recordFile`; its output goes through a scratch file beside it.
template <typename Work>
std::string outputOf(const std::string& recordFile, Work work) {
  const std::string out = recordFile + ".out";
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0) << out;
  {
    Output output(fd, out);
    RecordReader reader = checked(RecordReader::open(recordFile));
    work(reader, output);
  }
  ::close(fd);
  return record_files::readFile(out);
}
