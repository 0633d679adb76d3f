// Runs inside tests/support/with-private-keyring: a private session bus whose Secret
// Service is a GNOME Keyring unlocked for the test, under a throw-away HOME.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/log/Log.h"
#include "platform/storage/OpenCredentialStore.h"
#include "platform/storage/SecretServiceCredentialStore.h"
#include "StorageTestSupport.h"

namespace vornik::storage {
namespace {

namespace fs = std::filesystem;

using testing::ErrorOf;
using testing::FilesContaining;
using testing::Problem;
using testing::ValueOf;

// Gives an empty path when HOME is not set, so a caller that searches the folder has to check for
// that first.
fs::path Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? fs::path(home) : fs::path();
}

// Uses EXPECT because GoogleTest's ASSERT macros work only in functions returning void. A failed
// connection therefore comes back as null, and each caller asserts on the pointer before using it.
std::unique_ptr<SecretServiceCredentialStore> Connect() {
  auto store = SecretServiceCredentialStore::Connect();
  EXPECT_TRUE(store.Ok()) << "the private keyring should be on the session bus: "
                          << (store ? "" : store.Error().message);
  return std::move(store).ValueOr(nullptr);
}

TEST(SecretServiceCredentialStore, KeepsReplacesAndRemovesValuesByKey) {
  auto store = Connect();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(ValueOf(store->Get("password")), std::nullopt);
  EXPECT_EQ(ErrorOf(store->Get("password")), "");

  ASSERT_EQ(Problem(store->Set("password", "erstes-Passwort")), "");
  ASSERT_EQ(Problem(store->Set("other", "a value with \"quotes\" and ümlauts")), "");
  ASSERT_EQ(Problem(store->Set("password", "zweites-Passwort")), "");
  EXPECT_EQ(ValueOf(store->Get("password")), "zweites-Passwort") << "one item per key, replaced";
  EXPECT_EQ(ValueOf(store->Get("other")), "a value with \"quotes\" and ümlauts");

  // A second connection sees the same items: they live in the service, not the object.
  auto second = Connect();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ValueOf(second->Get("password")), "zweites-Passwort");

  EXPECT_EQ(Problem(store->Remove("password")), "");
  // Asked through the other connection, so the removal must have happened in the service; the item
  // under "other" has to survive it.
  EXPECT_EQ(ValueOf(second->Get("password")), std::nullopt);
  EXPECT_EQ(ValueOf(second->Get("other")), "a value with \"quotes\" and ümlauts");
  EXPECT_EQ(Problem(store->Remove("password")), "") << "removing what is gone is no error";
}

TEST(SecretServiceCredentialStore, KeepsEveryByteOfAValue) {
  auto store = Connect();
  ASSERT_NE(store, nullptr);
  // The length 8 is needed because a plain literal would end at the NUL: 4 letters, the NUL and 3
  // more. The space after \x7f ends the hex escape, which would otherwise take in the "e" of
  // "end".
  const std::string value = std::string("with\0nul", 8) + "\t\n\x7f end";
  ASSERT_EQ(Problem(store->Set("password", value)), "");
  EXPECT_EQ(ValueOf(store->Get("password")), value);
  ASSERT_EQ(Problem(store->Set("password", "")), "");
  // ValueOf gives nullopt for a missing item, so equality with "" proves that the item exists.
  EXPECT_EQ(ValueOf(store->Get("password")), "") << "an empty value is a value";
}

TEST(SecretServiceCredentialStore, NoFileUnderTheHomeHoldsThePasswordInTheClear) {
  auto store = Connect();
  ASSERT_NE(store, nullptr);
  const std::string password = "Klartext-Nie-9173";
  ASSERT_EQ(Problem(store->Set("password", password)), "");
  // Shows that the password really was stored; otherwise the search below would pass for want of
  // anything to find.
  EXPECT_EQ(ValueOf(store->Get("password")), password);
  ASSERT_FALSE(Home().empty());
  // An empty home would also hold no password, so the search means something only once the keyring
  // has files there.
  ASSERT_FALSE(testing::FilesBelow(Home()).empty()) << "the keyring keeps its items under the home";
  EXPECT_EQ(FilesContaining(Home(), password), std::vector<fs::path>{});
}

TEST(SecretServiceCredentialStore, IsTheAutomaticChoiceWhenTheBusOffersIt) {
  LogCapture log;
  const auto opened = OpenCredentialStore(CredentialStoreChoice::Automatic, Home() / "data");
  ASSERT_TRUE(opened.Ok()) << opened.Error().message;
  // Comparing the whole list also rules out a second line, such as one about falling back to the
  // file.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Credentials are kept in the Secret Service of the session bus"});
  ASSERT_EQ(Problem((*opened)->Set("password", "automatic-choice")), "");
  // Checked after the Set, so a folder made only at the first write would be noticed as well.
  EXPECT_FALSE(fs::exists(Home() / "data")) << "no file store was made";

  LogCapture forcedLog;
  const auto forced = OpenCredentialStore(CredentialStoreChoice::SecretService, Home() / "data");
  ASSERT_TRUE(forced.Ok()) << forced.Error().message;
  // The value was written through the automatic choice, so finding it here shows that both choices
  // reach the same service.
  EXPECT_EQ(ValueOf((*forced)->Get("password")), "automatic-choice");

  // The bus is still available, yet asking for the file must not lead to the service, where
  // "password" is set at this point.
  const auto file = OpenCredentialStore(CredentialStoreChoice::File, Home() / "data");
  ASSERT_TRUE(file.Ok());
  EXPECT_EQ(ValueOf((*file)->Get("password")), std::nullopt) << "the file store is a store of its own";
}

}  // namespace
}  // namespace vornik::storage
