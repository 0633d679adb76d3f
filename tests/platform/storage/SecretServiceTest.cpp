// Runs inside tests/support/with-private-keyring: a private session bus whose Secret
// Service is a GNOME Keyring unlocked for the test, under a throw-away HOME.
#include <gtest/gtest.h>

#include <cstdlib>

#include "StorageTestSupport.h"
#include "platform/log/Log.h"
#include "platform/storage/OpenCredentialStore.h"
#include "platform/storage/SecretServiceCredentialStore.h"

namespace vornik::storage {
namespace {

namespace fs = std::filesystem;

using testing::FilesContaining;

// Gives an empty path when HOME is unset, which a test can check before it searches below it.
fs::path Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? fs::path(home) : fs::path();
}

// ASSERT macros need a function returning void, so this records a failure and still returns null.
// Callers must assert on the result before using it.
std::unique_ptr<SecretServiceCredentialStore> Connect() {
  std::string error;
  auto store = SecretServiceCredentialStore::Connect(error);
  EXPECT_NE(store, nullptr) << "the private keyring should be on the session bus: " << error;
  return store;
}

TEST(SecretServiceCredentialStore, KeepsReplacesAndRemovesValuesByKey) {
  auto store = Connect();
  ASSERT_NE(store, nullptr);
  // A missing key is no failure: the value is absent and the error is empty. This needs a keyring
  // without such an item, and later tests leave one behind, so this test has to come before them.
  EXPECT_EQ(store->Get("password").value, std::nullopt);
  EXPECT_EQ(store->Get("password").error, "");

  ASSERT_EQ(store->Set("password", "erstes-Passwort"), "");
  ASSERT_EQ(store->Set("other", "a value with \"quotes\" and ümlauts"), "");
  ASSERT_EQ(store->Set("password", "zweites-Passwort"), "");
  EXPECT_EQ(store->Get("password").value, "zweites-Passwort") << "one item per key, replaced";
  EXPECT_EQ(store->Get("other").value, "a value with \"quotes\" and ümlauts");

  // A second connection sees the same items: they live in the service, not the object.
  auto second = Connect();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Get("password").value, "zweites-Passwort");

  EXPECT_EQ(store->Remove("password"), "");
  // The removal went through the first connection and is observed through the second, and it must
  // leave the other key alone.
  EXPECT_EQ(second->Get("password").value, std::nullopt);
  EXPECT_EQ(second->Get("other").value, "a value with \"quotes\" and ümlauts");
  EXPECT_EQ(store->Remove("password"), "") << "removing what is gone is no error";
}

TEST(SecretServiceCredentialStore, KeepsEveryByteOfAValue) {
  auto store = Connect();
  ASSERT_NE(store, nullptr);
  // The explicit length of 8 covers "with", the zero byte and "nul"; without it the string would
  // end at the zero byte. The tail adds control characters that text handling might alter.
  const std::string value = std::string("with\0nul", 8) + "\t\n\x7f end";
  ASSERT_EQ(store->Set("password", value), "");
  EXPECT_EQ(store->Get("password").value, value);
  ASSERT_EQ(store->Set("password", ""), "");
  EXPECT_EQ(store->Get("password").value, "") << "an empty value is a value";
}

TEST(SecretServiceCredentialStore, NoFileUnderTheHomeHoldsThePasswordInTheClear) {
  auto store = Connect();
  ASSERT_NE(store, nullptr);
  const std::string password = "Klartext-Nie-9173";
  ASSERT_EQ(store->Set("password", password), "");
  // Reading the value back first proves that it was stored, so the search below is not passing
  // merely because the write did nothing.
  EXPECT_EQ(store->Get("password").value, password);
  ASSERT_FALSE(Home().empty());
  // Without any files the search would find nothing and prove nothing, so at least one must exist.
  ASSERT_FALSE(testing::FilesBelow(Home()).empty()) << "the keyring keeps its items under the home";
  EXPECT_EQ(FilesContaining(Home(), password), std::vector<fs::path>{});
}

TEST(SecretServiceCredentialStore, IsTheAutomaticChoiceWhenTheBusOffersIt) {
  LogCapture log;
  OpenedCredentialStore opened = OpenCredentialStore(CredentialStoreChoice::Automatic, Home() / "data");
  ASSERT_NE(opened.store, nullptr) << opened.error;
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Credentials are kept in the Secret Service of the session bus"});
  ASSERT_EQ(opened.store->Set("password", "automatic-choice"), "");
  // The folder is passed in but must stay untouched, since it is needed only when the file store
  // is chosen.
  EXPECT_FALSE(fs::exists(Home() / "data")) << "no file store was made";

  LogCapture forcedLog;
  OpenedCredentialStore forced = OpenCredentialStore(CredentialStoreChoice::SecretService, Home() / "data");
  ASSERT_NE(forced.store, nullptr) << forced.error;
  // The forced choice reaches the same items as the automatic one, so it finds the value set
  // through the other store.
  EXPECT_EQ(forced.store->Get("password").value, "automatic-choice");

  // The service still holds a password at this point, so an absent value here shows that opening
  // the file store neither copies from the service nor falls back to it.
  OpenedCredentialStore file = OpenCredentialStore(CredentialStoreChoice::File, Home() / "data");
  ASSERT_NE(file.store, nullptr);
  EXPECT_EQ(file.store->Get("password").value, std::nullopt) << "the file store is a store of its own";
}

}  // namespace
}  // namespace vornik::storage
