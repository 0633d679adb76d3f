/*
 * Checks on a real file system which modes, contents and errors come out of creating private
 * folders, opening private files and replacing them atomically. Each test runs once per umask in
 * the list at the end, because the resulting modes must not depend on the umask. The fixture makes
 * a folder of its own before setting the umask and restores the umask afterwards. The helpers turn
 * results into plain strings, where empty means success, so a failed comparison prints the reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "platform/files/PrivateFiles.h"

namespace vornik::files {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
// the file type and keeps the permission and special bits.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of its statement, so the content is written before a mode
// such as 0400 applies. Setting the mode explicitly makes it independent of the umask under test.
void WriteWithMode(const fs::path& path, const std::string& content, mode_t mode) {
  std::ofstream(path, std::ios::binary) << content;
  fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace);
}

// A failure's message, empty when it worked.
std::string Problem(const Expected<void>& done) { return done ? std::string() : done.Error().message; }

// The opened stream belongs to the caller. Closing it here flushes the text, so the file can be
// read back at once.
std::string WriteThrough(const fs::path& path, OpenFor mode, const std::string& content) {
  const auto opened = OpenPrivateStream(path, mode);
  if (!opened) {
    return opened.Error().message;
  }
  std::FILE* stream = *opened;
  std::fputs(content.c_str(), stream);
  std::fclose(stream);
  return {};
}

// A fresh folder for one test, with the process umask set for its duration.
class PrivateFilesTest : public ::testing::TestWithParam<mode_t> {
 protected:
  void SetUp() override {
    std::random_device random;
    root = fs::temp_directory_path() / ("vornik-private-" + std::to_string(random()));
    // Must come before the umask changes: under 0277 this folder would get 0777 & ~0277 = 0500,
    // and its owner could not create files in it.
    fs::create_directories(root);
    previous = ::umask(GetParam());
  }
  // The umask belongs to the whole process, so leaving it set would change the modes of files made
  // by later tests.
  void TearDown() override {
    ::umask(previous);
    fs::remove_all(root);
  }
  fs::path root;
  mode_t previous = 022;
};

TEST_P(PrivateFilesTest, NewFoldersAreOwnerOnlyAndExistingOnesKeepTheirMode) {
  fs::create_directory(root / "shared");
  fs::permissions(root / "shared", static_cast<fs::perms>(0755), fs::perm_options::replace);
  const fs::path deep = root / "shared" / "a" / "b" / "c";
  ASSERT_EQ(Problem(CreatePrivateFolders(deep)), "");
  EXPECT_EQ(ModeOf(root / "shared"), 0755u);
  // Under umask 0277 a plain mkdir with 0700 gives 0500, which would stop an ordinary user from
  // making "b" inside "a". Each level therefore needs its final mode before the next one is made.
  for (const fs::path& made : {root / "shared" / "a", root / "shared" / "a" / "b", deep}) {
    EXPECT_EQ(ModeOf(made), 0700u) << made;
  }
  // Again, and with a trailing slash: nothing to do.
  EXPECT_EQ(Problem(CreatePrivateFolders(deep)), "");
  EXPECT_EQ(Problem(CreatePrivateFolders(deep.string() + "/")), "");
}

TEST_P(PrivateFilesTest, FolderCreationReportsAFileInTheWay) {
  std::ofstream(root / "plain") << "x";
  // A success would give an empty string, so searching for the name checks both that the call
  // failed and that it says where.
  const std::string problem = Problem(CreatePrivateFolders(root / "plain" / "sub"));
  EXPECT_NE(problem.find("plain"), std::string::npos) << problem;
}

// `existingMode` counts only when `exists` is set; the file then starts with the content "old".
struct OpenCase {
  std::string name;
  OpenFor mode;
  bool exists;
  mode_t existingMode;
  std::string expectedContent;
  mode_t expectedMode;
};

TEST_P(PrivateFilesTest, OpeningCreatesOwnerOnlyFilesAndLeavesExistingModesAlone) {
  // The existing modes differ from 0600, so an open that tightened them would show. Appending
  // turns "old" into "oldnew".
  const std::vector<OpenCase> cases = {
      {"append_new", OpenFor::Append, false, 0, "new", 0600},
      {"replace_new", OpenFor::Replace, false, 0, "new", 0600},
      {"append_existing", OpenFor::Append, true, 0644, "oldnew", 0644},
      {"replace_existing", OpenFor::Replace, true, 0640, "new", 0640},
  };
  for (const auto& c : cases) {
    const fs::path path = root / (c.name + ".log");
    if (c.exists) {
      WriteWithMode(path, "old", c.existingMode);
    }
    ASSERT_EQ(WriteThrough(path, c.mode, "new"), "") << c.name;
    EXPECT_EQ(Contents(path), c.expectedContent) << c.name;
    EXPECT_EQ(ModeOf(path), c.expectedMode) << c.name;
  }
}

// Opening a file must not create its parent folder, and the caller gets the errno as well as the
// text.
TEST_P(PrivateFilesTest, OpeningInAMissingFolderFailsWithTheReason) {
  const auto opened = OpenPrivateFile(root / "missing" / "x.log", OpenFor::Append);
  ASSERT_FALSE(opened.Ok());
  EXPECT_NE(opened.Error().message.find("missing"), std::string::npos) << opened.Error().message;
  EXPECT_EQ(opened.Error().code, ENOENT);
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_P(PrivateFilesTest, AtomicWriteLeavesAnOwnerOnlyFileAndNoTemporaryOne) {
  const fs::path fresh = root / "prefs.json";
  ASSERT_EQ(Problem(WritePrivateFileAtomically(fresh, R"({"rem":1})")), "");
  EXPECT_EQ(Contents(fresh), R"({"rem":1})");
  EXPECT_EQ(ModeOf(fresh), 0600u);

  // A file that others could read is replaced by an owner-only one: the content is new.
  const fs::path open = root / "open.json";
  // Unlike opening with Replace, an atomic write does not keep the mode 0644. The old text is
  // longer than the new one, so a leftover tail would show.
  WriteWithMode(open, "old content that is longer", 0644);
  ASSERT_EQ(Problem(WritePrivateFileAtomically(open, "new")), "");
  EXPECT_EQ(Contents(open), "new");
  EXPECT_EQ(ModeOf(open), 0600u);

  // Empty content must leave an empty file, not remove it or keep the old text.
  ASSERT_EQ(Problem(WritePrivateFileAtomically(fresh, "")), "");
  EXPECT_EQ(Contents(fresh), "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, hence the sort; a temporary file left behind would appear as
  // an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"open.json", "prefs.json"}));
}

TEST_P(PrivateFilesTest, FailedAtomicWriteKeepsTheOldFile) {
  const std::string problem = Problem(WritePrivateFileAtomically(root / "missing" / "prefs.json", "x"));
  EXPECT_NE(problem.find("missing"), std::string::npos) << problem;

  // The target is a folder: the rename fails, the folder stays, the temporary file goes.
  fs::create_directory(root / "taken");
  EXPECT_NE(Problem(WritePrivateFileAtomically(root / "taken", "x")), "");
  EXPECT_TRUE(fs::is_directory(root / "taken"));
  // The one entry is "taken", so neither a temporary file nor a "missing" folder was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_P(PrivateFilesTest, OthersMayAccessReadsTheGroupAndOtherBits) {
  // Any group or other bit counts, even write alone as in 0620; the owner's bits do not matter.
  const std::vector<std::pair<mode_t, bool>> cases = {{0600, false}, {0400, false}, {0700, false},
                                                      {0640, true},  {0604, true},  {0620, true}};
  for (const auto& [mode, expected] : cases) {
    // The number is written in decimal, so 0600 becomes "m384"; distinct modes still get distinct
    // files.
    const fs::path path = root / ("m" + std::to_string(mode));
    WriteWithMode(path, "x", mode);
    EXPECT_EQ(OthersMayAccess(path), expected) << std::oct << mode;
  }
  EXPECT_FALSE(OthersMayAccess(root / "absent"));
}

// GoogleTest needs unique names within a suite, so a further umask needs its own case here: a
// second one reaching the default would also be called "strict_umask".
std::string UmaskName(const ::testing::TestParamInfo<mode_t>& info) {
  switch (info.param) {
    case 0000:
      return "permissive_umask";
    case 0022:
      return "usual_umask";
    default:
      return "strict_umask";
  }
}

// 0277 would leave a new file read-only even for its owner if the mode were not set.
INSTANTIATE_TEST_SUITE_P(Umasks, PrivateFilesTest, ::testing::Values(0000, 0022, 0277), UmaskName);

}  // namespace
}  // namespace vornik::files
