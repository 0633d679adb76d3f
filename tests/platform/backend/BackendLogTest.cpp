// The app's debug log file and the server's request log hold no secrets with the
// remote backend client.
#include "BackendLogChecks.h"
#include "platform/backend/RemoteBackend.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/log/Log.h"
#include "TestSupport.h"

#include <csignal>

namespace vornik::backend::testing {
namespace {

using cloud::testing::TempDir;
using cloud::testing::TestServerProcess;

TEST(BackendLogs, NoSecretsInTheAppsLogFileOrTheServersLogWithTheRemoteBackend) {
  TempDir dir;
  TestServerProcess server({"--db", "sqlite:" + dir.File("remote.sqlite"), "--hash-limits", "minimum"},
                           dir.File("server.log"));
  const std::string logPath = dir.File("app.log");
  const Log::SinkId sink = AddFileSink(logPath).ValueOr(-1);
  ASSERT_GE(sink, 0);
  {
    http::CurlHttpClientOptions httpOptions;
    httpOptions.maxBodyBytes = 8 * 1024 * 1024;
    http::CurlHttpClient http(httpOptions);
    RemoteBackend backend(http, server.BaseUrl());
    RunCallsThatFail(backend);
  }
  Log::RemoveSink(sink);
  const std::string log = Contents(logPath);
  EXPECT_NE(log.find("Error On Load Data service error 401 wrong_credentials"), std::string::npos) << log;
  ExpectNoSecrets(log, "the app's log file");
  // A stopped server has written out every line it logged.
  server.Kill(SIGTERM);
  const std::string serverLog = server.Log();
  EXPECT_NE(serverLog.find("request POST /v1/objects/store 400 "), std::string::npos) << serverLog;
  ExpectNoSecrets(serverLog, "the server's log");
}

}  // namespace
}  // namespace vornik::backend::testing
