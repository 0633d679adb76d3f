#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/SmallFile.h"
#include "support/ScratchFolder.h"

namespace vornik::files {
namespace {

namespace fs = std::filesystem;

// What a read of a small file comes to: its bytes, nothing for a missing file, or an
// error with its errno and a message that names the file.
TEST(ReadSmallFile, AnswersTheBytesNothingOrWhyNot) {
  vornik::testing::ScratchFolder scratch;
  const fs::path folder = scratch / "files";
  fs::create_directories(folder / "a-folder");
  std::ofstream(folder / "exact") << "12345678";
  { std::ofstream empty(folder / "empty"); }
  std::ofstream(folder / "over") << "123456789";
  struct Case {
    const char* name;
    std::size_t maxBytes;
    bool ok;
    std::optional<std::string> bytes;
    int code;
  };
  const std::vector<Case> cases = {
      {"exact", 8, true, "12345678", 0},
      {"empty", 8, true, "", 0},
      {"missing", 8, true, std::nullopt, 0},
      {"over", 8, false, std::nullopt, EFBIG},
      {"a-folder", 8, false, std::nullopt, EISDIR},
  };
  for (const auto& c : cases) {
    const auto read = ReadSmallFile(folder / c.name, c.maxBytes);
    ASSERT_EQ(read.Ok(), c.ok) << c.name << ": " << (read ? "" : read.Error().message);
    if (c.ok) {
      EXPECT_EQ(*read, c.bytes) << c.name;
    } else {
      EXPECT_EQ(read.Error().code, c.code) << c.name;
      EXPECT_NE(read.Error().message.find((folder / c.name).string()), std::string::npos) << read.Error().message;
    }
  }
}

}  // namespace
}  // namespace vornik::files
