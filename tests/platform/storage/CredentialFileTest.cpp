/*
 * Checks the encrypted file store in a temporary folder, then the function that chooses between
 * that store and the Secret Service. The store tests write with Set, read back with Get, and
 * compare the results with the raw bytes, sizes and modes of the key file and the sealed file. One
 * parameterised suite damages one of those two files between writes; the read must then give a
 * reason and the next write must start over. The choice tests change the environment and begin
 * capturing the log before they open a store, because opening is the step that logs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/log/Log.h"
#include "platform/storage/EncryptedFileCredentialStore.h"
#include "platform/storage/OpenCredentialStore.h"
#include "StorageTestSupport.h"
#include "support/CaseName.h"

namespace vornik::storage {
namespace {

namespace fs = std::filesystem;

using testing::Contents;
using testing::ErrorOf;
using testing::FilesContaining;
using testing::ModeOf;
using testing::Problem;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::ValueOf;
using testing::WriteFile;

// The umlauts are multi-byte characters, so each round trip also covers bytes above 0x7F.
constexpr const char* Password = "Gehe1m!Passwort-äöü";

TEST(EncryptedFileCredentialStore, KeepsValuesAcrossStartsAndNeverInTheClear) {
  TempFolder home;
  const fs::path folder = home / "data/vornik";
  // With the umask cleared, nothing strips group or other bits from new files. The 0600 and 0700
  // checked below can then come only from the store itself.
  const mode_t previous = ::umask(0);
  {
    EncryptedFileCredentialStore store(folder);
    EXPECT_EQ(ValueOf(store.Get("password")), std::nullopt);
    EXPECT_EQ(ErrorOf(store.Get("password")), "") << "nothing stored yet is no error";
    ASSERT_EQ(Problem(store.Set("password", Password)), "");
    ASSERT_EQ(Problem(store.Set("token", "second value")), "");
  }
  ::umask(previous);
  // The first store is gone by now, so this one can know the values only from the key file and the
  // sealed file.
  EncryptedFileCredentialStore store(folder);
  EXPECT_EQ(ValueOf(store.Get("password")), Password);
  EXPECT_EQ(ValueOf(store.Get("token")), "second value");
  EXPECT_EQ(ValueOf(store.Get("other")), std::nullopt);

  EXPECT_EQ(ModeOf(store.KeyFile()), 0600u);
  EXPECT_EQ(ModeOf(store.SealedFile()), 0600u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(fs::file_size(store.KeyFile()), 32u);
  // "Gehe1m" is the plain ASCII start of Password, so a file holding just a part of it is found
  // too. The search covers the whole temporary home, not only the store's own folder.
  for (const std::string& clear : {std::string(Password), std::string("Gehe1m"), std::string("second value")}) {
    EXPECT_TRUE(FilesContaining(home.Path(), clear).empty()) << clear;
  }
}

TEST(EncryptedFileCredentialStore, ReplacingAndRemovingAValue) {
  TempFolder home;
  EncryptedFileCredentialStore store(home.Path());
  ASSERT_EQ(Problem(store.Set("password", "first-one")), "");
  const std::string firstKey = Contents(store.KeyFile());
  ASSERT_EQ(Problem(store.Set("password", "second-one")), "");
  ASSERT_EQ(Problem(store.Set("mail", "kept")), "");
  EXPECT_EQ(ValueOf(store.Get("password")), "second-one");
  EXPECT_EQ(Contents(store.KeyFile()), firstKey) << "the key stays while the file opens with it";

  EXPECT_EQ(Problem(store.Remove("password")), "");
  EXPECT_EQ(ValueOf(store.Get("password")), std::nullopt);
  EXPECT_EQ(ValueOf(store.Get("mail")), "kept");
  EXPECT_EQ(Problem(store.Remove("password")), "") << "removing what is gone is no error";
  EXPECT_TRUE(FilesContaining(home.Path(), "second-one").empty());
}

// Seals the same value twice under the same key. Equal sizes with different bytes show that
// something other than the value changes from one seal to the next.
TEST(EncryptedFileCredentialStore, EverySealUsesAFreshNonce) {
  TempFolder home;
  EncryptedFileCredentialStore store(home.Path());
  ASSERT_EQ(Problem(store.Set("password", Password)), "");
  const std::string first = Contents(store.SealedFile());
  ASSERT_EQ(Problem(store.Set("password", Password)), "");
  const std::string second = Contents(store.SealedFile());
  EXPECT_EQ(first.size(), second.size());
  EXPECT_NE(first, second);
  // The sealed file starts with four readable bytes; the "sealed_foreign" case below lacks them
  // and is refused.
  EXPECT_EQ(first.substr(0, 4), "VKC1");
}

// One way to damage the files of a working store. breakIt gets the store as const and uses it only
// to learn the two paths; the damage is done straight on the disk.
struct BrokenCase {
  std::string name;
  std::function<void(const EncryptedFileCredentialStore&)> breakIt;
  std::string errorPart;  // expected in the read error
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// BrokenCase. Without it a failure would show the struct as raw bytes instead of the case name.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenCredentialFiles : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenCredentialFiles, ReadAsNothingWithAReasonAndTheNextSetStartsAfresh) {
  TempFolder home;
  EncryptedFileCredentialStore store(home.Path());
  ASSERT_EQ(Problem(store.Set("password", Password)), "");
  ASSERT_EQ(Problem(store.Set("other", "old value")), "");
  const std::string oldKey = Contents(store.KeyFile());
  // The same store object is used from here on, so the next Get fails as expected only if it goes
  // back to the disk instead of answering from memory.
  GetParam().breakIt(store);

  const auto read = store.Get("password");
  ASSERT_FALSE(read.Ok()) << "read as nothing with a reason";
  EXPECT_NE(read.Error().message.find(GetParam().errorPart), std::string::npos) << read.Error().message;
  // The reason is text that can be shown or logged, so it must not quote the stored password.
  EXPECT_EQ(read.Error().message.find(Password), std::string::npos);

  ASSERT_EQ(Problem(store.Set("password", "new-password")), "");
  EXPECT_EQ(ValueOf(store.Get("password")), "new-password");
  EXPECT_EQ(ValueOf(store.Get("other")), std::nullopt) << "what could not be opened is not carried over";
  // oldKey was read before the damage. In the "key_missing" and "another_key" cases, too, bringing
  // the original key back would therefore fail here.
  EXPECT_NE(Contents(store.KeyFile()), oldKey) << "a new key with the new file";
}

// Changes a single bit and keeps the length, so the file still looks well formed and is refused
// only when it is opened with the key. The file must not be empty, since back() needs a last byte.
void FlipLastByte(const fs::path& file) {
  std::string bytes = Contents(file);
  bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
  WriteFile(file, bytes);
}

// The expected texts tell the stages of a read apart. A file cut to 30 bytes still begins with
// VKC1 and is yet "not one of ours", so the length counts as well as the start. A flipped bit, or
// a different key of the right 32 bytes, passes those checks and "does not open". The 5 bytes of
// "short" are already refused as a key.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenCredentialFiles,
    ::testing::Values(
        BrokenCase{"sealed_byte_changed", [](const auto& s) { FlipLastByte(s.SealedFile()); }, "does not open"},
        BrokenCase{"sealed_cut_short",
                   [](const auto& s) { WriteFile(s.SealedFile(), Contents(s.SealedFile()).substr(0, 30)); },
                   "not one of ours"},
        BrokenCase{"sealed_foreign", [](const auto& s) { WriteFile(s.SealedFile(), "{\"password\":\"x\"}"); },
                   "not one of ours"},
        BrokenCase{"key_missing", [](const auto& s) { fs::remove(s.KeyFile()); }, "missing"},
        BrokenCase{"key_too_short", [](const auto& s) { WriteFile(s.KeyFile(), "short"); }, "does not hold a key"},
        BrokenCase{"another_key", [](const auto& s) { WriteFile(s.KeyFile(), std::string(32, 'k')); },
                   "does not open"}),
    vornik::testing::ByName{});

TEST(EncryptedFileCredentialStore, AFolderThatCannotBeMadeIsReported) {
  TempFolder home;
  WriteFile(home / "file", "x");
  // A regular file stands where a parent folder is needed, so making "file/sub" fails for every
  // user, root included. The constructor does not report this; the first Set does.
  EncryptedFileCredentialStore store(home / "file/sub");
  EXPECT_NE(Problem(store.Set("password", Password)), "");
  EXPECT_EQ(ValueOf(store.Get("password")), std::nullopt);
}

// Without a session bus the automatic choice falls back to the file, and a forced
// Secret Service gives no store at all; each logs one line.
struct ChoiceCase {
  std::string name;
  CredentialStoreChoice choice;
  bool expectStore;
  std::string logPart;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class CredentialStoreChoiceWithoutBus : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CredentialStoreChoiceWithoutBus, PicksAndLogsOnce) {
  // D-Bus clients commonly try the socket "bus" under XDG_RUNTIME_DIR when no address is set, so
  // both variables have to go.
  ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  TempFolder home;
  LogCapture log;
  const auto opened = OpenCredentialStore(GetParam().choice, home.Path());
  ASSERT_EQ(opened.Ok(), GetParam().expectStore) << (opened ? "" : opened.Error().message);
  // Must stop the test on failure, because the next line indexes the first entry.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find(GetParam().logPart), std::string::npos) << log.Lines()[0];
  if (opened) {
    ASSERT_NE(*opened, nullptr);
    ASSERT_EQ(Problem((*opened)->Set("password", Password)), "");
    // A file store built by hand on the same folder reads the password back, which shows which
    // kind of store was opened and where it writes.
    EXPECT_EQ(ValueOf(EncryptedFileCredentialStore(home.Path()).Get("password")), Password);
  } else {
    EXPECT_NE(opened.Error().message.find("no session bus"), std::string::npos) << opened.Error().message;
  }
}

// The automatic and the forced file choice expect the same log line: falling back is not worded
// differently from asking for the file.
INSTANTIATE_TEST_SUITE_P(Choices, CredentialStoreChoiceWithoutBus,
                         ::testing::Values(ChoiceCase{"automatic", CredentialStoreChoice::Automatic, true,
                                                      "Credentials are kept in the encrypted file"},
                                           ChoiceCase{"file", CredentialStoreChoice::File, true,
                                                      "Credentials are kept in the encrypted file"},
                                           ChoiceCase{
                                               "secret_service", CredentialStoreChoice::SecretService, false,
                                               "Credentials cannot be kept: the Secret Service is not available"}),
                         vornik::testing::ByName{});

// A data folder that cannot be made (a read-only home; /proc refuses even root) gives no
// store, so the sign-in screen can tell the user, rather than one that fails at its first
// password.
TEST(CredentialStoreChoice, AFolderThatCannotBeMadeGivesNoStore) {
  for (CredentialStoreChoice choice : {CredentialStoreChoice::File, CredentialStoreChoice::Automatic}) {
    ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    // Made anew in each pass, so the last line read below belongs to the choice being tried.
    // Unlike in PicksAndLogsOnce, earlier lines are allowed here.
    LogCapture log;
    const auto opened = OpenCredentialStore(choice, "/proc/vornik-home/.local/share/vornik");
    ASSERT_FALSE(opened.Ok());
    EXPECT_NE(opened.Error().message.find("the encrypted file's folder cannot be made"), std::string::npos)
        << opened.Error().message;
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().find("Credentials cannot be kept"), std::string::npos) << log.Lines().back();
  }
}

}  // namespace
}  // namespace vornik::storage
