#include "platform/backend/RemoteBackend.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "BackendFlow.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/storage/JsonFilePreferences.h"
#include "RememberedSessionFlow.h"
#include "TestSupport.h"

namespace vornik::backend::testing {
namespace {

using cloud::testing::TempDir;
using cloud::testing::TestServerProcess;

std::vector<std::string> Args(const TempDir& dir) {
  return {"--db", "sqlite:" + dir.File("remote.sqlite"), "--hash-limits", "minimum"};
}

TEST(RemoteBackend, RememberedSessionFlowAgainstVornikServer) {
  TempDir dir;
  TestServerProcess server(Args(dir), dir.File("log"));
  http::CurlHttpClient http;
  RunRememberedSessionFlow([&] { return std::make_unique<RemoteBackend>(http, server.BaseUrl()); });
}

TEST(RemoteBackend, AppFlowAgainstVornikServer) {
  TempDir dir;
  TestServerProcess server(Args(dir), dir.File("log"));
  http::CurlHttpClient http;
  // The added slash checks that a base address ending in one still gives working request paths;
  // the other tests pass the address as it is.
  RemoteBackend backend(http, server.BaseUrl() + "/");
  RunAppFlow(backend);
}

TEST(RemoteBackend, ChangesAndHistoryAgainstVornikServer) {
  TempDir dir;
  TestServerProcess server(Args(dir), dir.File("log"));
  http::CurlHttpClient http;
  RemoteBackend backend(http, server.BaseUrl());
  RunChangesAndHistoryFlow(backend);
}

// Fields that are not UTF-8 (a stored value from elsewhere) are sent with each such byte
// as U+FFFD: the real server registers and signs in the same account again, and the
// app goes on instead of stopping at the serialiser's exception.
TEST(RemoteBackend, FieldsThatAreNotUtf8ReachTheServerAsReplacementCharacters) {
  TempDir dir;
  TestServerProcess server(Args(dir), dir.File("log"));
  http::CurlHttpClient http;
  RemoteBackend backend(http, server.BaseUrl());
  const std::string mail = "ung\xFCltig@example.org";  // a Latin-1 ü
  const std::string password = "pass\x80word\xF8";
  Outcome<Done> registered;
  backend.Register({mail, password, false}, registered.OnSuccess(), registered.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  ASSERT_TRUE(registered.succeeded) << registered.error.ToString();
  Outcome<EntityKey> signedIn;
  backend.SignIn("ung\xEF\xBF\xBDltig@example.org", "pass\xEF\xBF\xBDword\xEF\xBF\xBD", signedIn.OnSuccess(),
                 signedIn.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  EXPECT_TRUE(signedIn.succeeded) << "the account is the one with the replacement characters: "
                                  << signedIn.error.ToString();
}

TEST(RemoteBackend, TransportFailureAndServiceErrorAreToldApart) {
  TempDir dir;
  auto server = std::make_unique<TestServerProcess>(Args(dir), dir.File("log"));
  const std::string url = server->BaseUrl();
  http::CurlHttpClient http;
  RemoteBackend backend(http, url);

  Outcome<ObjectList> unsigned_;
  // Nobody has signed in on this client, hence 401; a signed-in client naming a foreign entity
  // gets 403 in RunAppFlow.
  backend.ReadObjects({"someone", "account"}, unsigned_.OnSuccess(), unsigned_.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  ASSERT_TRUE(unsigned_.failed);
  EXPECT_EQ(unsigned_.error.kind, BackendError::Kind::Service);
  EXPECT_EQ(unsigned_.error.status, 401);
  EXPECT_EQ(unsigned_.error.code, "unauthenticated");

  server->Kill(SIGKILL);
  Outcome<EntityKey> unreachable;
  backend.SignIn("x@example.org", "1234567", unreachable.OnSuccess(), unreachable.OnError());
  // Even a call that cannot connect reports through a later Poll, not from inside SignIn.
  EXPECT_EQ(unreachable.calls, 0);
  ASSERT_TRUE(DrainReplies(backend));
  ASSERT_TRUE(unreachable.failed);
  EXPECT_EQ(unreachable.error.kind, BackendError::Kind::Transport);
  EXPECT_EQ(unreachable.error.status, 0);
  // Only the prefix is compared, as the rest of the text depends on how the connection failed.
  EXPECT_EQ(unreachable.error.ToString().rfind("transport error: ", 0), 0u) << unreachable.error.ToString();
}

// The mark of a successful sign-in is kept (in a file, as the app keeps it) and shown at
// the next: while strangers' guesses slow the address down, this device still gets in,
// and another device of the same account without the mark is held up.
TEST(RemoteBackend, TheDeviceMarkOfASignInIsKeptAndLetsTheDevicePassASlowDown) {
  TempDir dir;
  auto args = Args(dir);
  args.insert(args.end(), {"--slow-down-after", "1", "--slow-down-max-seconds", "600"});
  TestServerProcess server(args, dir.File("log"));
  http::CurlHttpClient http;
  const auto marksFile = dir.Path() / "device-marks.json";
  RemoteBackend backend(http, server.BaseUrl(), std::make_unique<storage::JsonFilePreferences>(marksFile));
  Outcome<Done> registered;
  backend.Register({"owner@example.org", "1234567", false}, registered.OnSuccess(), registered.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  Outcome<EntityKey> first;
  backend.SignIn("Owner@Example.org", "1234567", first.OnSuccess(), first.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  ASSERT_TRUE(first.succeeded) << first.error.ToString();
  storage::JsonFilePreferences kept(marksFile);
  const auto mark = kept.GetString("deviceMark owner@example.org");
  ASSERT_TRUE(mark.has_value()) << "no mark kept for the address";
  EXPECT_EQ(mark->size(), 64u);

  // A stranger's guess slows the address down for ten minutes.
  EXPECT_EQ(
      cloud::testing::PostJson(server.Port(), "/v1/sign-in", R"({"email":"owner@example.org","password":"a guess"})")
          .status,
      401);
  Outcome<EntityKey> again;
  backend.SignIn("owner@example.org", "1234567", again.OnSuccess(), again.OnError());
  ASSERT_TRUE(DrainReplies(backend));
  EXPECT_TRUE(again.succeeded) << "the device with its mark: " << again.error.ToString();
  EXPECT_EQ(storage::JsonFilePreferences(marksFile).GetString("deviceMark owner@example.org"), mark)
      << "the same mark is kept";
  RemoteBackend otherDevice(http, server.BaseUrl());
  Outcome<EntityKey> other;
  otherDevice.SignIn("owner@example.org", "1234567", other.OnSuccess(), other.OnError());
  ASSERT_TRUE(DrainReplies(otherDevice));
  ASSERT_TRUE(other.failed);
  EXPECT_EQ(other.error.status, 429);
}

TEST(RemoteBackend, AnswersOfADestroyedClientAreDropped) {
  TempDir dir;
  TestServerProcess server(Args(dir), dir.File("log"));
  http::CurlHttpClient http;
  int delivered = 0;
  {
    RemoteBackend backend(http, server.BaseUrl());
    backend.Register(
        {"gone@example.org", "1234567", false}, [&] { ++delivered; }, [&](const BackendError&) { ++delivered; });
  }
  // The answer comes and is taken up by the HTTP client (bounded at 60 s), but reaches
  // no one.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (http.Pending() > 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http.Poll();
  }
  ASSERT_EQ(http.Pending(), 0u) << "the request never ended";
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace vornik::backend::testing
