#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vornik::cloud::testing {

// A relay on a Unix socket between vornik-server and a PostgreSQL server, which cuts one
// connection at a COMMIT when armed. It reads the protocol's message frames (a length-
// prefixed start-up message, then a type byte and a length each) and passes every byte
// on unchanged, until the armed cut:
//   AfterCommit   the COMMIT goes to the server, which commits; its answer is withheld
//                 and both sides of the connection are closed. The client cannot know
//                 that the change was applied.
//   BeforeCommit  the COMMIT is withheld and both sides are closed; the server rolls
//                 the transaction back.
// Either way the client sees its connection break during COMMIT. Only simple-query
// COMMITs are watched, as the store sends them; other traffic is never touched.
class PostgresCutProxy {
 public:
  enum class Cut { AfterCommit, BeforeCommit };

  // `targetSocket`: the server's socket file; the relay's socket is made in `dir`.
  PostgresCutProxy(std::string targetSocket, const std::string& dir);
  ~PostgresCutProxy();
  PostgresCutProxy(const PostgresCutProxy&) = delete;
  PostgresCutProxy& operator=(const PostgresCutProxy&) = delete;

  // A libpq URL of `database` through the relay.
  std::string Url(const std::string& database) const;
  // The next COMMIT on any connection is cut this way.
  void Arm(Cut cut);
  // Connections cut so far.
  int Cuts() const { return cuts_; }

 private:
  void AcceptLoop();
  void Relay(int client);
  // Answers whether the connection goes on.
  bool ForwardClientMessages(std::string& pending, int server, bool& started, bool& awaitAnswer);
  int TakeArmed();

  std::string targetSocket_;
  std::string dir_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::atomic<int> armed_{0};  // 0: none, 1 + Cut
  std::atomic<int> cuts_{0};
  std::mutex threadsMutex_;
  std::vector<std::thread> relays_;
  std::thread acceptor_;
};

// The socket file of the PostgreSQL server that scripts/with-postgres started, read from
// its URL; empty when there is none.
std::string TestPostgresSocket();

}  // namespace vornik::cloud::testing
