/*
 * Runs the cloud service on one worker thread and brings its answers back to the thread that
 * polls. A public call wraps its arguments in a job; Submit queues it, WorkerLoop runs it against
 * the service, and the reply it returns waits until Poll invokes it. The mutex guards the two
 * queues and the opened and stopping flags, while the session token belongs to the worker and the
 * pending count to the caller.
 */
#include "backend/EmbeddedBackend.h"

#include "backend/ServiceMapping.h"
#include "cloud/AccountExportJson.h"
#include "cloud/CloudService.h"
#include "cloud/DataFolder.h"
#include "cloud/SqliteStore.h"
#include "platform/log/Log.h"

namespace vornik::backend {

EmbeddedBackend::EmbeddedBackend(EmbeddedBackendOptions options) : options_(std::move(options)) {
  // Started in the body, once every member exists, because the loop uses the options, the mutex
  // and the queues. Construction does not wait for the database to open; WaitUntilOpen tells
  // whether that worked.
  worker_ = std::thread([this] { WorkerLoop(); });
}

EmbeddedBackend::~EmbeddedBackend() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that the worker cannot check its wait condition, miss the flag and
    // then sleep through the notify. The join lets queued jobs finish, but no Poll follows, so
    // their callbacks are dropped uncalled.
    stopping_ = true;
  }
  workArrived_.notify_one();
  worker_.join();
}

Expected<std::string> EmbeddedBackend::DefaultDatabasePath() {
  const cloud::ServiceLog warn = [](std::string_view line) { Log::Warning(line); };
  return TRY(cloud::UserDataFolder(warn)) + "/backend.sqlite";
}

void EmbeddedBackend::OpenService() {
  clock_ = options_.clock ? options_.clock : std::make_shared<cloud::SystemClock>();
  // The service's own lines (a database failure, a warning) go to the app's debug log.
  // A warning of the service (a database others can read) is one the user should see.
  const cloud::ServiceLog log = [](std::string_view line) {
    Log::Write(line.starts_with("warning:") ? LogLevel::Warning : LogLevel::Debug, line);
  };
  auto opened = cloud::SqliteStore::Open({options_.databasePath, 5000, 2, options_.maxPages, log});
  // A failed open does not end the thread: service_ stays null, and WorkerLoop answers each job
  // with an error carrying this text.
  if (!opened) {
    openFailure_ = opened.Error().message;
    Log::Write("embedded backend: cannot open " + options_.databasePath + ": " + openFailure_);
    return;
  }
  store_ = std::move(opened).Value();
  service_ = std::make_unique<cloud::CloudService>(*store_, *clock_, options_.settings, log);
}

std::string EmbeddedBackend::WaitUntilOpen() {
  std::unique_lock lock(mutex_);
  // Waiting on the flag makes a late call return at once, since opened_ stays true after the
  // attempt. It also makes openFailure_ readable here: the worker writes the text first, then sets
  // the flag under this mutex.
  openTried_.wait(lock, [this] { return opened_; });
  return openFailure_;
}

void EmbeddedBackend::WorkerLoop() {
  OpenService();
  {
    std::lock_guard lock(mutex_);
    opened_ = true;
  }
  openTried_.notify_all();
  for (;;) {
    QueuedJob next;
    {
      std::unique_lock lock(mutex_);
      // An empty queue after this wait can only mean stopping. With three jobs left when stopping_
      // is set, the wait passes three times without sleeping, each round takes one job, and the
      // fourth round finds the queue empty and returns.
      workArrived_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Queued work still runs when stopping, so that a store asked for is not lost.
      if (jobs_.empty()) {
        return;
      }
      next = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Reply reply;
    if (service_ == nullptr) {
      // The error goes through replies_ like a result, so that the caller's handler runs in Poll
      // and not on this thread.
      const BackendError error{BackendError::Kind::Service, 503, "unavailable",
                               "the embedded backend could not open its database: " + openFailure_};
      reply = [onError = next.onError, error] { onError(error); };
    } else {
      // An exception leaving a thread's function would end the whole process, so one thrown by a
      // job becomes an error reply and the loop goes on to the next job.
      try {
        reply = next.job(*service_);
      } catch (const std::exception& failure) {
        const BackendError error{BackendError::Kind::Service, 500, "internal", failure.what()};
        reply = [onError = next.onError, error] { onError(error); };
      }
    }
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
  }
}

void EmbeddedBackend::Submit(Job job, ErrorCallback onError) {
  // The worker loop's own error replies call this handler unchecked, so an empty one is replaced
  // by one that does nothing.
  if (!onError) {
    onError = [](const BackendError&) {};
  }
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(job), std::move(onError)});
  }
  workArrived_.notify_one();
}

void EmbeddedBackend::Poll() {
  std::vector<Reply> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out lets callbacks run without the mutex, so one may make a further call,
    // whose Submit locks it again. The reply to that call waits for a later Poll.
    ready.swap(replies_);
  }
  for (auto& reply : ready) {
    // Counted off before the callback, so Pending() read inside it no longer includes this call.
    --pending_;
    if (reply) {
      reply();
    }
  }
}

std::size_t EmbeddedBackend::Pending() const { return pending_; }

void EmbeddedBackend::SignIn(const std::string& email, const std::string& password,
                             std::function<void(const EntityKey&)> onSuccess, ErrorCallback onError) {
  SignInWith(
      email, password, false,
      [onSuccess](const RememberedSession& session) {
        if (onSuccess) {
          onSuccess(session.entity);
        }
      },
      std::move(onError));
}

void EmbeddedBackend::SignInRemembered(const std::string& email, const std::string& password,
                                       std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) {
  SignInWith(email, password, true, std::move(onSuccess), std::move(onError));
}

void EmbeddedBackend::SignInWith(const std::string& email, const std::string& password, bool remember,
                                 std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) {
  // The captures are copies because the caller's references may be gone when the worker gets here.
  // onError goes in twice: the job hands it to Deliver for a failure the service reports, and
  // Submit keeps one for a job that cannot run or throws. Capturing this relies on the destructor
  // joining the worker before the members go.
  Submit(
      [this, email, password, remember, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.SignIn(email, password, "", "", remember);
        return Deliver(result, onError, [this, onSuccess](const cloud::SignInResult& signedIn) {
          token_ = signedIn.sessionToken;
          return BindSuccess(onSuccess, RememberedSession{ToBackendKey(signedIn.entity), signedIn.sessionToken});
        });
      },
      onError);
}

void EmbeddedBackend::ResumeSession(const std::string& sessionToken,
                                    std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) {
  Submit(
      [this, sessionToken, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.Resume(sessionToken, "");
        return Deliver(result, onError, [this, onSuccess](const cloud::SignInResult& resumed) {
          token_ = resumed.sessionToken;
          return BindSuccess(onSuccess, RememberedSession{ToBackendKey(resumed.entity), resumed.sessionToken});
        });
      },
      onError);
}

void EmbeddedBackend::SignOut(std::function<void()> onSuccess, ErrorCallback onError) {
  Submit(
      [this, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.SignOut(token_);
        // The token is forgotten whatever the service answered, so even after a failed sign-out
        // the jobs behind this one run without it.
        token_.clear();
        return Deliver(result, onError, [onSuccess] { return onSuccess; });
      },
      onError);
}

void EmbeddedBackend::ExportAccount(std::function<void(const std::string& json)> onSuccess, ErrorCallback onError) {
  Submit(
      [this, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.ExportAccount(token_);
        return Deliver(result, onError, [onSuccess](const cloud::AccountExport& data) {
          // Text that is not valid UTF-8 would make dump throw; the replace handler writes U+FFFD
          // in its place, so one bad byte does not cost the user the export.
          return BindSuccess(
              onSuccess, cloud::AccountExportJson(data).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        });
      },
      onError);
}

void EmbeddedBackend::DeleteAccount(const std::string& password, std::function<void()> onSuccess,
                                    ErrorCallback onError) {
  Submit(
      [this, password, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.DeleteAccount(token_, password, "");
        // Unlike a sign-out, a refused deletion keeps the token, so that later calls can still use
        // the session.
        if (result.Ok()) {
          token_.clear();
        }
        return Deliver(result, onError, [onSuccess] { return onSuccess; });
      },
      onError);
}

void EmbeddedBackend::Register(const RegisterRequest& request, std::function<void()> onSuccess, ErrorCallback onError) {
  Submit(
      [request, onSuccess, onError](cloud::CloudService& service) -> Reply {
        // Neither uses nor sets token_, so the current session stays as it was and the new account
        // still needs a sign-in.
        auto result = service.Register(request.email, request.password, request.requireBothUserNameAndEmail);
        return Deliver(result, onError, [onSuccess] { return onSuccess; });
      },
      onError);
}

void EmbeddedBackend::StoreObjects(const EntityKey& entity, const std::vector<StoreEntry>& entries,
                                   std::function<void(const StoreResult&)> onSuccess, ErrorCallback onError) {
  Submit(
      [this, entity, entries, onSuccess, onError](cloud::CloudService& service) -> Reply {
        // token_ is read when the job runs, not when the call is made: with a sign-in and a store
        // queued together, the store uses the token the sign-in has just put there.
        auto result = service.StoreObjects(token_, ToCloudKey(entity), ToCloudEntries(entries));
        return Deliver(result, onError, [onSuccess](const std::vector<cloud::ObjectEntryResult>& results) {
          return BindSuccess(onSuccess, ToStoreResult(results));
        });
      },
      onError);
}

void EmbeddedBackend::ReadObjects(const EntityKey& entity, std::function<void(const ObjectList&)> onSuccess,
                                  ErrorCallback onError) {
  Submit(
      [this, entity, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.ReadObjects(token_, ToCloudKey(entity));
        return Deliver(result, onError, [onSuccess](const std::vector<cloud::StoredObject>& objects) {
          return BindSuccess(onSuccess, ToObjectList(objects));
        });
      },
      onError);
}

void EmbeddedBackend::ReadChanges(const EntityKey& entity, std::int64_t sinceMark,
                                  std::function<void(const ObjectChanges&)> onSuccess, ErrorCallback onError) {
  Submit(
      [this, entity, sinceMark, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.ReadChanges(token_, ToCloudKey(entity), sinceMark);
        return Deliver(result, onError, [onSuccess](const cloud::ObjectChanges& changes) {
          return BindSuccess(onSuccess, ToChanges(changes));
        });
      },
      onError);
}

void EmbeddedBackend::ReadHistory(const EntityKey& entity, const std::string& name,
                                  std::function<void(const std::vector<ObjectVersion>&)> onSuccess,
                                  ErrorCallback onError) {
  Submit(
      [this, entity, name, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.ReadHistory(token_, ToCloudKey(entity), name);
        return Deliver(result, onError, [onSuccess](const std::vector<cloud::ObjectVersionInfo>& versions) {
          return BindSuccess(onSuccess, ToVersions(versions));
        });
      },
      onError);
}

void EmbeddedBackend::RestoreVersion(const EntityKey& entity, const std::string& name, std::int64_t version,
                                     std::function<void(const StoreEntryResult&)> onSuccess, ErrorCallback onError) {
  Submit(
      [this, entity, name, version, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.RestoreVersion(token_, ToCloudKey(entity), name, version);
        return Deliver(result, onError, [onSuccess](const cloud::ObjectEntryResult& restored) {
          // ok and message are passed on as the service gave them, so a caller has to look at ok
          // even inside onSuccess.
          return BindSuccess(onSuccess,
                             StoreEntryResult{restored.name, restored.ok, restored.message, restored.version});
        });
      },
      onError);
}

void EmbeddedBackend::ReadLeaderboard(const std::string& statistic, int startPosition, int maxCount,
                                      std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                      ErrorCallback onError) {
  Submit(
      [this, statistic, startPosition, maxCount, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.ReadLeaderboard(token_, statistic, startPosition, maxCount);
        return Deliver(result, onError, [onSuccess](const std::vector<cloud::LeaderboardRow>& rows) {
          return BindSuccess(onSuccess, ToLeaderboard(rows));
        });
      },
      onError);
}

void EmbeddedBackend::UpdateCharacterStatistics(const std::string& characterId,
                                                const std::map<std::string, int>& statistics,
                                                std::function<void()> onSuccess, ErrorCallback onError) {
  Submit(
      [this, characterId, statistics, onSuccess, onError](cloud::CloudService& service) -> Reply {
        auto result = service.UpdateStatistics(token_, characterId, statistics);
        return Deliver(result, onError, [onSuccess] { return onSuccess; });
      },
      onError);
}

}  // namespace vornik::backend
