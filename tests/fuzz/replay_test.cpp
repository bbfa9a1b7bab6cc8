// SPDX-FileCopyrightText: The Video Records authors
// SPDX-License-Identifier: MIT
// Runs a fuzz target on its seed corpus and on every input it once failed on, in the normal
// builds, so that a mended fault stays mended. The build names the folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const char* folder) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

void replay(const char* folder) {
  const auto inputs = inputsIn(folder);
  ASSERT_FALSE(inputs.empty()) << folder;
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.string());
    std::ifstream in(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0);
  }
}

TEST(FuzzReplay, SeedCorpus) {
  replay(VR_FUZZ_CORPUS);
}

#ifdef VR_FUZZ_REGRESSIONS
TEST(FuzzReplay, Regressions) {
  replay(VR_FUZZ_REGRESSIONS);
}
#endif

}  // namespace
