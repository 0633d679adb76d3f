#pragma once

// Neither the app's debug log file nor the server's request log may hold a password, a
// session token, an e-mail address or object data. These helpers run the app's calls
// through a backend client, log every error report the way the app logs them, and
// search a log afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/backend/BackendFlow.h"
#include "platform/log/Log.h"

namespace vornik::backend::testing {

inline std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Calls whose answers could echo what they were given, each error report logged.
inline void RunCallsThatFail(BackendClient& client) {
  const std::string password = "secret-password-1";
  Outcome<Done> registered;
  client.Register({"Secret.Person@example.org", password, false}, registered.OnSuccess(), registered.OnError());
  ASSERT_TRUE(DrainReplies(client));
  Outcome<Done> twice;
  client.Register({"secret.person@example.org", password, false}, twice.OnSuccess(), twice.OnError());
  Outcome<Done> shortPassword;
  client.Register({"secret.other@example.org", "secret", false}, shortPassword.OnSuccess(), shortPassword.OnError());
  Outcome<EntityKey> wrong;
  client.SignIn("secret.person@example.org", "secret-wrong-guess", wrong.OnSuccess(), wrong.OnError());
  ASSERT_TRUE(DrainReplies(client));
  Outcome<EntityKey> signedIn;
  client.SignIn("secret.person@example.org", password, signedIn.OnSuccess(), signedIn.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(signedIn.succeeded) << signedIn.error.ToString();
  Outcome<StoreResult> stored, notJson, tooLong;
  client.StoreObjects(signedIn.value, {{"SECRET1", R"({"secretLayout":[1,2]})", false}}, stored.OnSuccess(),
                      stored.OnError());
  client.StoreObjects(signedIn.value, {{"SECRET2", "secretLayout is not json", false}}, notJson.OnSuccess(),
                      notJson.OnError());
  client.StoreObjects(signedIn.value, {{"SECRET3", "\"" + std::string(200000, 's') + "secretLayout\"", false}},
                      tooLong.OnSuccess(), tooLong.OnError());
  Outcome<ObjectList> read;
  client.ReadObjects(signedIn.value, read.OnSuccess(), read.OnError());
  ASSERT_TRUE(DrainReplies(client));
  ASSERT_TRUE(stored.succeeded && read.succeeded);
  for (const BackendError* error : {&twice.error, &shortPassword.error, &wrong.error, &notJson.error, &tooLong.error}) {
    EXPECT_NE(error->status, 0);
    Log::Write("Error On Load Data " + error->ToString());
  }
}

inline void ExpectNoSecrets(const std::string& log, const std::string& label) {
  for (const std::string secret :
       {"secret-password-1", "secret-wrong-guess", "secretLayout", "secret.person", "Secret.Person", "secret.other"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << label << " holds " << secret << ":\n" << log;
  }
  // A session token is 64 hex digits.
  EXPECT_FALSE(std::regex_search(log, std::regex("[0-9a-fA-F]{64}"))) << label << ":\n" << log;
}

}  // namespace vornik::backend::testing
