// Remembered sessions, sign-out, export and deletion over the wire of a real vornik-server.
#include <gtest/gtest.h>

#include <chrono>

#include "TestSupport.h"

namespace vornik::cloud::testing {
namespace {

using nlohmann::json;

// Reads the wall clock, not a steady one, because the result is compared with the server's
// expiresAtMs, which counts milliseconds from the same epoch.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Each test gets a fixture of its own, and with it a fresh server process and an empty database,
// so accounts made in one test don't exist in the next.
class ServerSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three days given here are the lifetime the first test computes its expected expiry from;
    // change both together.
    server = std::make_unique<TestServerProcess>(
        std::vector<std::string>{"--db", "sqlite:" + dir.File("sessions.sqlite"), "--hash-limits", "minimum",
                                 "--remembered-session-days", "3"},
        dir.File("log"));
  }
  int Port() const { return server->Port(); }

  // Hands back the raw answer instead of asserting success, so the same helper serves sign-ins
  // that must be refused, such as the one after the account is deleted.
  WireAnswer SignIn(const std::string& email, const std::string& password, bool remember) {
    return PostJson(Port(), "/v1/sign-in",
                    json{{"email", email}, {"password", password}, {"remember", remember}}.dump());
  }

  // Declared before the server so that it is destroyed after it: the database and the log lie in
  // this folder and must outlive the process object that uses them.
  TempDir dir;
  std::unique_ptr<TestServerProcess> server;
};

// Follows one account through its whole life. The steps depend on their order: the export counts
// the sessions opened before it, the sign-out must leave the first session usable, and the
// deletion comes last because it ends that one too.
TEST_F(ServerSessions, RememberResumeExportSignOutAndDelete) {
  // A long, unusual phrase, so that finding it in the log at the end could hardly be chance.
  const std::string password = "a password to keep out of logs";
  auto ordinary = SignUpOnWire(Port(), "keep@example.org", password);
  // Gives the account one stored object, which the export below must return with the same name and
  // data.
  ASSERT_EQ(PostJson(Port(), "/v1/objects/store", StoreOneBody(ordinary.entity, "SN1", "{\"boxNames\":[]}").dump(),
                     ordinary.token)
                .status,
            200);

  // Opens a second session beside the one from the sign-up. From here `token` is the remembered
  // session and `ordinary.token` the plain one.
  auto remembered = SignIn("keep@example.org", password, true);
  ASSERT_EQ(remembered.status, 200) << remembered.body.dump();
  const std::string token = remembered.body["sessionToken"];
  const std::int64_t threeDays = 3LL * 24 * 3600 * 1000;
  // The server takes its own time before the test reads the clock, so the two can't match exactly.
  // The end must lie within 60 s of now plus 259,200,000 ms.
  EXPECT_NEAR(static_cast<double>(remembered.body["expiresAtMs"].get<std::int64_t>()),
              static_cast<double>(NowMs() + threeDays), 60'000.0);

  // A resume carries the token in its body and answers the entity and the new end.
  auto resumed = PostJson(Port(), "/v1/sessions/resume", json{{"sessionToken", token}}.dump());
  ASSERT_EQ(resumed.status, 200) << resumed.body.dump();
  EXPECT_EQ(resumed.body["entity"], ordinary.entity);
  // The answer doesn't repeat the token: the client goes on with the one it sent, as the export
  // below does.
  EXPECT_FALSE(resumed.body.contains("sessionToken"));
  EXPECT_NEAR(static_cast<double>(resumed.body["expiresAtMs"].get<std::int64_t>()),
              static_cast<double>(NowMs() + threeDays), 60'000.0);

  auto exported = PostJson(Port(), "/v1/account/export", "{}", token);
  ASSERT_EQ(exported.status, 200) << exported.body.dump();
  EXPECT_EQ(exported.body["account"]["email"], "keep@example.org");
  EXPECT_EQ(exported.body["account"]["entity"], ordinary.entity);
  ASSERT_EQ(exported.body["objects"].size(), 1u);
  EXPECT_EQ(exported.body["objects"][0]["name"], "SN1");
  EXPECT_EQ(exported.body["objects"][0]["data"], "{\"boxNames\":[]}");
  // Two sessions and not three: the resume renewed a session and opened none. The plain one from
  // the sign-up comes first, the remembered one second.
  ASSERT_EQ(exported.body["sessions"].size(), 2u);
  EXPECT_EQ(exported.body["sessions"][0]["remembered"], false);
  EXPECT_EQ(exported.body["sessions"][1]["remembered"], true);
  EXPECT_EQ(exported.body["characters"], json::array({ordinary.entity["id"]}));

  // Signing out ends this session alone, and answers alike when repeated.
  EXPECT_EQ(PostJson(Port(), "/v1/sign-out", "{}", token).status, 200);
  EXPECT_EQ(PostJson(Port(), "/v1/sign-out", "{}", token).status, 200);
  // The ended token is refused both ways it can be presented, in the body of a resume and as the
  // credential of a read, while the plain session still reads.
  EXPECT_EQ(PostJson(Port(), "/v1/sessions/resume", json{{"sessionToken", token}}.dump()).status, 401);
  EXPECT_EQ(PostJson(Port(), "/v1/objects/read", json{{"entity", ordinary.entity}}.dump(), token).status, 401);
  EXPECT_EQ(PostJson(Port(), "/v1/objects/read", json{{"entity", ordinary.entity}}.dump(), ordinary.token).status, 200);

  // The session is valid and only the password is wrong, hence 403 and not 401. This has to run
  // before the real deletion, after which the same token would get 401.
  auto wrong = PostJson(Port(), "/v1/account/delete", json{{"password", "not the password"}}.dump(), ordinary.token);
  EXPECT_EQ(wrong.status, 403);
  EXPECT_EQ(wrong.body["code"], "wrong_password");
  auto deleted = PostJson(Port(), "/v1/account/delete", json{{"password", password}}.dump(), ordinary.token);
  ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
  // Deletion ends the open session and the sign-in alike. The address is free again afterwards,
  // but signing up with it makes a new entity with another id, not the old one revived.
  EXPECT_EQ(PostJson(Port(), "/v1/objects/read", json{{"entity", ordinary.entity}}.dump(), ordinary.token).status, 401);
  EXPECT_EQ(SignIn("keep@example.org", password, false).status, 401);
  auto again = SignUpOnWire(Port(), "keep@example.org", password);
  EXPECT_NE(again.entity["id"], ordinary.entity["id"]);

  // Asks for the deletion's line because that is the latest of the four requests looked for; the
  // lines of the other three belong to earlier requests.
  const std::string log = server->LogOnceItHas("request POST /v1/account/delete 200 ");
  EXPECT_NE(log.find("request POST /v1/sessions/resume 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("request POST /v1/sign-out 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("request POST /v1/account/export 200 "), std::string::npos) << log;
  for (const std::string& secret : {password, token, ordinary.token, std::string("keep@example.org")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

// All cases share one server and one account. Two of them send anna's valid token to sign-out and
// delete, so a refusal that still did its work would show in the later cases or in the final read.
TEST_F(ServerSessions, RefusalsOfTheNewRoutes) {
  auto anna = SignUpOnWire(Port(), "refuse@example.org");
  struct Case {
    std::string label;
    std::string path;
    std::string body;
    // Sent as the request's credential; empty in the cases without one. The resume cases leave it
    // empty because their token travels in the body.
    std::string token;
    int status;
    std::string code;
  };
  // A missing credential is 401, but a resume lacking its token is 400, since there the token is a
  // field of the body. A malformed token and a well-formed unknown one get the same answer, so a
  // caller can't tell them apart.
  const std::vector<Case> cases = {
      {"sign-out without a token", "/v1/sign-out", "{}", "", 401, "unauthenticated"},
      {"sign-out with a malformed token", "/v1/sign-out", "{}", "xyz", 401, "unauthenticated"},
      {"sign-out with a body that is no object", "/v1/sign-out", "[]", anna.token, 400, "invalid_request"},
      {"resume without its token", "/v1/sessions/resume", "{}", "", 400, "invalid_request"},
      {"resume with a malformed token", "/v1/sessions/resume", R"({"sessionToken":"xyz"})", "", 401, "unauthenticated"},
      {"resume with an unknown token", "/v1/sessions/resume", json{{"sessionToken", std::string(64, 'a')}}.dump(), "",
       401, "unauthenticated"},
      {"export without a token", "/v1/account/export", "{}", "", 401, "unauthenticated"},
      {"export with an unknown token", "/v1/account/export", "{}", std::string(64, 'b'), 401, "unauthenticated"},
      {"delete without a token", "/v1/account/delete", R"({"password":"correct horse"})", "", 401, "unauthenticated"},
      {"delete without a password", "/v1/account/delete", "{}", anna.token, 400, "invalid_request"},
      {"sign-in asking to remember with no flag", "/v1/sign-in",
       R"({"email":"refuse@example.org","password":"correct horse","remember":"yes"})", "", 400, "invalid_request"},
  };
  for (const auto& c : cases) {
    auto answer = PostJson(Port(), c.path, c.body, c.token);
    EXPECT_EQ(answer.status, c.status) << c.label << ": " << answer.body.dump();
    // The empty default makes an answer without a code fail this comparison under its label, where
    // indexing a missing key would not give a string to compare.
    EXPECT_EQ(answer.body.value("code", ""), c.code) << c.label;
  }
  EXPECT_EQ(PostJson(Port(), "/v1/objects/read", json{{"entity", anna.entity}}.dump(), anna.token).status, 200)
      << "the account is untouched";
}

}  // namespace
}  // namespace vornik::cloud::testing
