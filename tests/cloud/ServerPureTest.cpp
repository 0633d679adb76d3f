// The pure parts of the server's edge: the request-head verdict, the PostgreSQL URL's
// TLS default and when the heap is trimmed. Each is a table of cases over exactly the
// table its header states.
#include <gtest/gtest.h>

#include "cloud/PostgresUrl.h"
#include "cloud/server/ClientBudget.h"
#include "cloud/server/HeapTrimmer.h"
#include "cloud/server/HttpApi.h"
#include "cloud/server/RequestHead.h"
#include "cloud/StoreFactory.h"

namespace vornik::cloud {
namespace {

constexpr std::size_t Limit = 1000;

// The head's four lists are, in order, content length, transfer encoding, content encoding and
// content type. A list has one element for each header line, so {"2", "2"} is a header sent twice
// and {"2, 2"} is one header holding a list.
struct HeadCase {
  const char* name;
  RequestHead head;
  int status;  // 0: accepted
};

TEST(RequestHead, TableOfVerdicts) {
  const std::vector<std::string_view> json{"application/json"};
  const HeadCase cases[] = {
      {"no_body", {}, 0},
      {"json_by_length", {{"12"}, {}, {}, json}, 0},
      {"json_chunked", {{}, {"chunked"}, {}, json}, 0},
      {"chunked_any_case", {{}, {"Chunked"}, {}, json}, 0},
      {"json_with_charset", {{"2"}, {}, {}, {"Application/JSON; charset=utf-8"}}, 0},
      {"identity_encoding", {{"2"}, {}, {"identity"}, json}, 0},
      {"length_at_limit", {{"1000"}, {}, {}, json}, 0},
      {"empty_body_of_any_type", {{"0"}, {}, {}, {"text/plain"}}, 0},
      {"length_and_chunked", {{"2"}, {"chunked"}, {}, json}, 400},
      {"two_lengths", {{"2", "2"}, {}, {}, json}, 400},
      {"length_list", {{"2, 2"}, {}, {}, json}, 400},
      {"signed_length", {{"+2"}, {}, {}, json}, 400},
      {"negative_length", {{"-2"}, {}, {}, json}, 400},
      {"empty_length", {{""}, {}, {}, json}, 400},
      {"length_past_64_bits", {{"18446744073709551616"}, {}, {}, json}, 400},
      {"gzip_then_chunked", {{}, {"gzip, chunked"}, {}, json}, 400},
      {"chunked_twice", {{}, {"chunked", "chunked"}, {}, json}, 400},
      {"identity_transfer", {{}, {"identity"}, {}, json}, 400},
      {"gzip_content", {{"2"}, {}, {"gzip"}, json}, 415},
      {"identity_then_br", {{"2"}, {}, {"identity, br"}, json}, 415},
      {"gzip_before_size", {{"999999"}, {}, {"gzip"}, json}, 415},
      {"length_over_limit", {{"1001"}, {}, {}, json}, 413},
      {"over_limit_before_type", {{"5000"}, {}, {}, {"text/plain"}}, 413},
      {"plain_text", {{"2"}, {}, {}, {"text/plain"}}, 415},
      {"json_prefix_only", {{"2"}, {}, {}, {"application/jsonx"}}, 415},
      {"no_type", {{"2"}, {}, {}, {}}, 415},
      {"two_types", {{"2"}, {}, {}, {"application/json", "application/json"}}, 415},
      {"chunked_plain_text", {{}, {"chunked"}, {}, {"text/plain"}}, 415},
      {"length_in_http_1_0", {{"2"}, {}, {}, json, 10}, 0},
      {"chunked_in_http_1_0", {{}, {"chunked"}, {}, json, 10}, 400},
      {"identity_transfer_in_http_1_0", {{}, {"identity"}, {}, json, 10}, 400},
  };
  for (const auto& c : cases) {
    const auto verdict = CheckRequestHead(c.head, Limit);
    EXPECT_EQ(verdict ? verdict->status : 0, c.status) << c.name;
    if (verdict) {
      EXPECT_FALSE(verdict->message.empty()) << c.name;
    }
  }
}

// Behind a trusted proxy the client is the last entry of its header: the proxy appends
// the address it saw, and whatever comes before it the client may have written itself.
TEST(ClientAddress, TheLastEntryOfTheProxysHeaderCounts) {
  const std::pair<const char*, const char*> cases[] = {
      {"203.0.113.9", "203.0.113.9"},
      {"198.51.100.7, 10.0.0.1, 203.0.113.9", "203.0.113.9"},
      {"198.51.100.7,203.0.113.9", "203.0.113.9"},
      {"  2001:db8::5", "2001:db8::5"},
      {"", ""},
  };
  for (const auto& [header, expected] : cases) {
    const std::string value = header;
    EXPECT_EQ(ClientAddressOf(&value, "127.0.0.1"), expected) << header;
  }
  EXPECT_EQ(ClientAddressOf(nullptr, "127.0.0.1"), "127.0.0.1") << "no header: the peer";
}

// One client may hold only its share of what all share; a refused charge takes nothing,
// and what is given back is another's to take.
TEST(ClientBudget, AChargeFitsTheTotalAndTheClientsShare) {
  ClientBudget budget(100, 40);
  struct Step {
    const char* client;
    std::size_t amount;
    bool charge;  // false: release
    bool granted;
  };
  const Step steps[] = {
      {"a", 40, true, true}, {"a", 1, true, false},  {"b", 30, true, true},  {"c", 31, true, false},
      {"c", 30, true, true}, {"d", 1, true, false},  {"a", 0, true, true},   {"a", 15, false, true},
      {"d", 15, true, true}, {"a", 15, true, false}, {"a", 25, false, true}, {"a", 26, true, false},
      {"a", 25, true, true},
  };
  for (const auto& step : steps) {
    if (step.charge) {
      EXPECT_EQ(budget.Charge(step.client, step.amount), step.granted) << step.client << " " << step.amount;
    } else {
      budget.Release(step.client, step.amount);
    }
  }
  EXPECT_EQ(budget.HeldBy("a"), 25u);
  EXPECT_EQ(budget.Held(), 100u);
  EXPECT_FALSE(budget.Charge("e", 1));
  ClientBudget whole(10, 0);
  EXPECT_TRUE(whole.Charge("only", 10)) << "a share of 0 is the whole";
}

TEST(PostgresUrl, RemoteHostsGetVerifiedTlsUnlessTheUrlSaysOtherwise) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://vornik@db.internal/vornik", "postgresql://vornik@db.internal/vornik?sslmode=verify-full"},
      {"postgres://db.internal:5433/vornik", "postgres://db.internal:5433/vornik?sslmode=verify-full"},
      {"postgresql://u:p@10.0.0.5/v?connect_timeout=5",
       "postgresql://u:p@10.0.0.5/v?connect_timeout=5&sslmode=verify-full"},
      {"postgresql://db.internal/v?", "postgresql://db.internal/v?sslmode=verify-full"},
      {"postgresql://a.example,localhost/v", "postgresql://a.example,localhost/v?sslmode=verify-full"},
      {"postgresql://[2001:db8::1]:5432/v", "postgresql://[2001:db8::1]:5432/v?sslmode=verify-full"},
      {"postgresql://localhost/v?host=db.internal", "postgresql://localhost/v?host=db.internal&sslmode=verify-full"},
      {"postgresql://db.internal/v?sslmode=require", "postgresql://db.internal/v?sslmode=require"},
      {"postgresql://db.internal/v?a=1&sslmode=disable", "postgresql://db.internal/v?a=1&sslmode=disable"},
      {"postgresql://localhost/v", "postgresql://localhost/v"},
      {"postgresql://127.0.0.1:5432/v", "postgresql://127.0.0.1:5432/v"},
      {"postgresql://[::1]/v", "postgresql://[::1]/v"},
      {"postgresql://vornik@%2Ftmp%2Fpg:5432/v", "postgresql://vornik@%2Ftmp%2Fpg:5432/v"},
      {"postgresql:///v", "postgresql:///v"},
      {"postgresql://db.internal/v?host=/var/run/postgresql", "postgresql://db.internal/v?host=/var/run/postgresql"},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(WithVerifiedTls(url), expected) << url;
  }
  EXPECT_EQ(ParseStoreLocation("postgresql://db.internal/vornik")->target,
            "postgresql://db.internal/vornik?sslmode=verify-full");
  EXPECT_EQ(ParseStoreLocation("postgresql:///vornik")->target, "postgresql:///vornik");
}

// A trim when the count falls to half the most since the last trim, once per halving,
// and never below the floor: steps of the count and whether each one trimmed.
TEST(HeapTrimmer, TrimsOncePerHalvingFromAPeakAtOrAboveTheFloorAndOnceAtItsEnd) {
  struct Step {
    bool grew;
    std::size_t count;
    bool trims;
  };
  const Step steps[] = {
      {true, 100, false},  {false, 10, false},                       // a peak below the floor never trims
      {true, 1000, false}, {false, 501, false}, {false, 500, true},  // half of 1,000
      {false, 400, false}, {false, 250, true},                       // half of 500
      {true, 900, false},  {false, 451, false}, {false, 450, true},  // a new peak of 900
      {false, 226, false}, {false, 225, true},                       // half of 450
      {false, 100, false},                                           // 225 is below the floor
      {false, 0, true},                        // the wave's last holder gone: its tail is given back
      {true, 40, false},   {false, 0, false},  // a small wave after it trims nothing, not even at 0
  };
  HeapTrimmer trimmer(256);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.count));
    if (step.grew) {
      trimmer.Grew(step.count);
    } else {
      EXPECT_EQ(trimmer.Shrank(step.count), step.trims);
    }
  }
}

}  // namespace
}  // namespace vornik::cloud
