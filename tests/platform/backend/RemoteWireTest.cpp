/*
 * Checks the translation between the client's types and the HTTP messages without a server or a
 * connection. Hand-written responses go through ErrorOf and BodyOf, and hand-written JSON through
 * the reading functions, which return an empty optional when the shape is wrong. Store entries go
 * the other way, into a request body.
 */
#include "platform/backend/RemoteWire.h"

#include <gtest/gtest.h>

#include "BackendPrinters.h"

namespace vornik::backend::wire {
namespace {

using nlohmann::json;

TEST(RemoteWire, ErrorReportsTellTransportFromService) {
  struct Case {
    http::Response response;
    BackendError::Kind kind;
    std::string text;
  };
  // A response lists its status, body, transport failure flag and transport error text. With the
  // flag set the text is reported. Otherwise the code and message come from the body, and the 502
  // case shows the fallback when that body is not JSON.
  const std::vector<Case> cases = {
      {{0, "", true, "Couldn't connect to server"},
       BackendError::Kind::Transport,
       "transport error: Couldn't connect to server"},
      {{403, R"({"code":"forbidden","message":"the entity is not the signed-in account"})", false, ""},
       BackendError::Kind::Service,
       "service error 403 forbidden: the entity is not the signed-in account"},
      {{502, "<html>bad gateway</html>", false, ""},
       BackendError::Kind::Service,
       "service error 502 http_error: the service answered without a reason"},
      // A lost commit answer is a 503 like any other: whoever retries a 503 repeats it.
      {{503, R"({"code":"unavailable","message":"the database is not available; try again later"})", false, ""},
       BackendError::Kind::Service,
       "service error 503 unavailable: the database is not available; try again later"},
      {{503, R"({"code":"outcome_unknown","message":"repeating the request is safe"})", false, ""},
       BackendError::Kind::Service,
       "service error 503 outcome_unknown: repeating the request is safe"},
  };
  for (const auto& c : cases) {
    // Names the failing case in the output, since the checks are shared by all rows.
    SCOPED_TRACE(c.text);
    const BackendError error = ErrorOf(c.response);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.ToString(), c.text);
  }
}

TEST(RemoteWire, StoreBodyAndAnswerReading) {
  // An entry with data is sent without a delete field, and a deletion without a data field.
  const json body = StoreBody({"e1", "account"}, {{"A", "{}", false}, {"B", std::nullopt, true}});
  EXPECT_EQ(body, json::parse(R"({"entity":{"id":"e1","type":"account"},
      "entries":[{"name":"A","data":"{}"},{"name":"B","delete":true}]})"));

  // One entry lacking its data makes the whole list unreadable instead of being skipped.
  EXPECT_FALSE(ReadObjects(json::parse(R"({"objects":[{"name":"A"}]})")).has_value());
  EXPECT_FALSE(ReadObjects(json::parse(R"({"objects":{}})")).has_value());
  auto objects = ReadObjects(json::parse(R"({"objects":[{"name":"B","data":"1"},{"name":"A","data":"2"}]})"));
  ASSERT_TRUE(objects.has_value());
  // The order of the answer is kept: B stays first although A sorts before it.
  EXPECT_EQ(objects->at(0).name, "B");
  // 1e99 is a valid JSON number but far outside the range of a 64-bit integer, so the entry is
  // refused, not cut down to fit.
  EXPECT_FALSE(ReadLeaderboard(json::parse(R"({"entries":[{"position":0,"characterId":"c","value":1e99}]})")));
  EXPECT_FALSE(ReadEntity(json::parse(R"({"entity":{"id":1,"type":"account"}})")));
  auto results = ReadStoreResult(json::parse(R"({"results":[{"name":"A","ok":true,"message":"created"}]})"));
  ASSERT_TRUE(results.has_value());
  EXPECT_EQ(results->ToString(), "[A: ok (created)]");
  EXPECT_FALSE(BodyOf({200, "not json", false, ""}).has_value());
}

}  // namespace
}  // namespace vornik::backend::wire
