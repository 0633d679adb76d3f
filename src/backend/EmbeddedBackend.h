#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cloud/ServiceSettings.h"
#include "common/Expected.h"
#include "platform/backend/BackendClient.h"

namespace vornik::cloud {
class CloudService;
class Store;
class Clock;
}  // namespace vornik::cloud

namespace vornik::backend {

struct EmbeddedBackendOptions {
  // The SQLite file of the in-process service; see EmbeddedBackend::DefaultDatabasePath.
  std::string databasePath;
  cloud::ServiceSettings settings;
  // Pages the database file may grow to (0: none), as vornik-server's --max-db-pages; past
  // it a write fails as on a full disk.
  std::int64_t maxPages = 0;
  // The service's clock; none: the system's. Tests move one by hand.
  std::shared_ptr<const cloud::Clock> clock;
};

// The backend service in-process on a SQLite file. Every call only queues its work for
// one worker thread, which opens the database, hashes passwords and writes to disk; the
// results wait in a reply queue until the next Poll, which runs the callbacks on the
// caller's (UI) thread in the order the work finished. Calls run in the order they were
// made. The session token from sign-in stays on the worker, as a remote client keeps it.
class EmbeddedBackend final : public BackendClient {
 public:
  explicit EmbeddedBackend(EmbeddedBackendOptions options);
  ~EmbeddedBackend() override;
  EmbeddedBackend(const EmbeddedBackend&) = delete;
  EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

  // backend.sqlite in the user's data folder ($XDG_DATA_HOME/vornik).
  static Expected<std::string> DefaultDatabasePath();

  // Waits until the worker has opened the database, or failed to; answers why it could
  // not (a folder, a file that is no database, one of a newer schema), empty when open.
  std::string WaitUntilOpen();

  void SignIn(const std::string& email, const std::string& password, std::function<void(const EntityKey&)> onSuccess,
              ErrorCallback onError) override;
  void SignInRemembered(const std::string& email, const std::string& password,
                        std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) override;
  void ResumeSession(const std::string& sessionToken, std::function<void(const RememberedSession&)> onSuccess,
                     ErrorCallback onError) override;
  void SignOut(std::function<void()> onSuccess, ErrorCallback onError) override;
  void Register(const RegisterRequest& request, std::function<void()> onSuccess, ErrorCallback onError) override;
  void ExportAccount(std::function<void(const std::string& json)> onSuccess, ErrorCallback onError) override;
  void DeleteAccount(const std::string& password, std::function<void()> onSuccess, ErrorCallback onError) override;
  void StoreObjects(const EntityKey& entity, const std::vector<StoreEntry>& entries,
                    std::function<void(const StoreResult&)> onSuccess, ErrorCallback onError) override;
  void ReadObjects(const EntityKey& entity, std::function<void(const ObjectList&)> onSuccess,
                   ErrorCallback onError) override;
  void ReadChanges(const EntityKey& entity, std::int64_t sinceMark, std::function<void(const ObjectChanges&)> onSuccess,
                   ErrorCallback onError) override;
  void ReadHistory(const EntityKey& entity, const std::string& name,
                   std::function<void(const std::vector<ObjectVersion>&)> onSuccess, ErrorCallback onError) override;
  void RestoreVersion(const EntityKey& entity, const std::string& name, std::int64_t version,
                      std::function<void(const StoreEntryResult&)> onSuccess, ErrorCallback onError) override;
  void ReadLeaderboard(const std::string& statistic, int startPosition, int maxCount,
                       std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                       ErrorCallback onError) override;
  void UpdateCharacterStatistics(const std::string& characterId, const std::map<std::string, int>& statistics,
                                 std::function<void()> onSuccess, ErrorCallback onError) override;

  void Poll() override;
  std::size_t Pending() const override;

 private:
  using Reply = std::function<void()>;
  // Work for the worker thread; it answers the reply to deliver in a later Poll.
  using Job = std::function<Reply(cloud::CloudService& service)>;

  void Submit(Job job, ErrorCallback onError);
  void SignInWith(const std::string& email, const std::string& password, bool remember,
                  std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError);
  void WorkerLoop();
  void OpenService();

  EmbeddedBackendOptions options_;
  std::size_t pending_ = 0;  // UI thread only

  std::mutex mutex_;
  std::condition_variable workArrived_;
  struct QueuedJob {
    Job job;
    ErrorCallback onError;
  };
  std::deque<QueuedJob> jobs_;
  std::vector<Reply> replies_;
  bool stopping_ = false;

  // Worker thread only.
  std::shared_ptr<const cloud::Clock> clock_;
  std::unique_ptr<cloud::Store> store_;
  std::unique_ptr<cloud::CloudService> service_;
  std::string openFailure_;  // written before opened_ is set, read after
  std::string token_;
  bool opened_ = false;  // under mutex_: the worker has tried to open the database
  std::condition_variable openTried_;

  std::thread worker_;
};

}  // namespace vornik::backend
