#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "BackendDriver.h"

namespace vornik::backend::testing {

// A device that stays signed in, restarts, signs out and deletes its account, checked the
// same way for the embedded and the remote client. Each `device()` is a fresh client on
// the same backend, as a restarted app or another device is.
inline void RunRememberedSessionFlow(const std::function<std::unique_ptr<BackendClient>()>& device) {
  auto first = device();
  Outcome<Done> registered;
  first->Register({"stay@example.org", "seven chars", false}, registered.OnSuccess(), registered.OnError());
  // A remote client's calls travel side by side: each one that depends on another waits
  // for its answer.
  ASSERT_TRUE(DrainReplies(*first));
  Outcome<RememberedSession> remembered;
  first->SignInRemembered("stay@example.org", "seven chars", remembered.OnSuccess(), remembered.OnError());
  ASSERT_TRUE(DrainReplies(*first));
  ASSERT_TRUE(remembered.succeeded) << remembered.error.ToString();
  const std::string token = remembered.value.sessionToken;
  const EntityKey key = remembered.value.entity;
  EXPECT_EQ(token.size(), 64u);
  Outcome<StoreResult> stored;
  first->StoreObjects(key, {{"SN1", "{}", false}}, stored.OnSuccess(), stored.OnError());
  ASSERT_TRUE(DrainReplies(*first));
  ASSERT_TRUE(stored.succeeded) << stored.error.ToString();

  // The next start resumes the kept session, and later calls carry it.
  auto restarted = device();
  Outcome<RememberedSession> resumed;
  restarted->ResumeSession(token, resumed.OnSuccess(), resumed.OnError());
  ASSERT_TRUE(DrainReplies(*restarted));
  Outcome<ObjectList> read;
  restarted->ReadObjects(key, read.OnSuccess(), read.OnError());
  ASSERT_TRUE(DrainReplies(*restarted));
  ASSERT_TRUE(resumed.succeeded) << resumed.error.ToString();
  EXPECT_EQ(resumed.value.entity, key);
  EXPECT_EQ(resumed.value.sessionToken, token);
  ASSERT_TRUE(read.succeeded) << read.error.ToString();
  ASSERT_EQ(read.value.size(), 1u);

  Outcome<std::string> exported;
  restarted->ExportAccount(exported.OnSuccess(), exported.OnError());
  ASSERT_TRUE(DrainReplies(*restarted));
  ASSERT_TRUE(exported.succeeded) << exported.error.ToString();
  const auto data = nlohmann::json::parse(exported.value, nullptr, false);
  ASSERT_TRUE(data.is_object()) << exported.value;
  EXPECT_EQ(data["account"]["email"], "stay@example.org");
  EXPECT_EQ(data["objects"][0]["name"], "SN1");

  // Signing out ends the session here and at the backend.
  Outcome<Done> signedOut;
  restarted->SignOut(signedOut.OnSuccess(), signedOut.OnError());
  ASSERT_TRUE(DrainReplies(*restarted));
  Outcome<ObjectList> afterwards;
  restarted->ReadObjects(key, afterwards.OnSuccess(), afterwards.OnError());
  ASSERT_TRUE(DrainReplies(*restarted));
  ASSERT_TRUE(signedOut.succeeded) << signedOut.error.ToString();
  ASSERT_TRUE(afterwards.failed);
  EXPECT_EQ(afterwards.error.status, 401);
  auto third = device();
  Outcome<RememberedSession> revoked;
  third->ResumeSession(token, revoked.OnSuccess(), revoked.OnError());
  ASSERT_TRUE(DrainReplies(*third));
  ASSERT_TRUE(revoked.failed);
  EXPECT_EQ(revoked.error.kind, BackendError::Kind::Service);
  EXPECT_EQ(revoked.error.status, 401);

  // Deleting needs the password again; then the account is gone.
  Outcome<EntityKey> signedIn;
  third->SignIn("stay@example.org", "seven chars", signedIn.OnSuccess(), signedIn.OnError());
  ASSERT_TRUE(DrainReplies(*third));
  Outcome<Done> wrong;
  third->DeleteAccount("not the password", wrong.OnSuccess(), wrong.OnError());
  ASSERT_TRUE(DrainReplies(*third));
  ASSERT_TRUE(wrong.failed);
  EXPECT_EQ(wrong.error.status, 403);
  EXPECT_EQ(wrong.error.code, "wrong_password");
  Outcome<Done> deleted;
  third->DeleteAccount("seven chars", deleted.OnSuccess(), deleted.OnError());
  ASSERT_TRUE(DrainReplies(*third));
  ASSERT_TRUE(deleted.succeeded) << deleted.error.ToString();
  Outcome<EntityKey> gone;
  third->SignIn("stay@example.org", "seven chars", gone.OnSuccess(), gone.OnError());
  ASSERT_TRUE(DrainReplies(*third));
  ASSERT_TRUE(gone.failed);
  EXPECT_EQ(gone.error.code, "wrong_credentials");
}

}  // namespace vornik::backend::testing
