#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/BackendClient.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Preferences.h"

namespace vornik::backend {

// The backend client for a vornik-server: JSON over HTTP(S) through the platform's HTTP
// client. Sign-in keeps the session token the server returns and every later request
// carries it. Answers are read when the HTTP client completes a transfer and are
// delivered in Poll, never inside the call that asked for them. A transport failure
// reaches onError with Kind::Transport; an error answer of the service (and a success
// answer that cannot be read) with Kind::Service / Kind::Transport as BackendError
// describes.
//
// The device mark each successful sign-in answers is kept in `deviceMarks` under
// "deviceMark " and the address (ASCII letters in lower case, as the server matches it)
// and sent with every later sign-in to that address: the server then knows this device
// and does not hold it up for the failures of strangers who guess the password.
class RemoteBackend final : public BackendClient {
 public:
  // `baseUrl` is the server's root, e.g. "https://backend.example:7380". Without
  // `deviceMarks` no mark is kept.
  RemoteBackend(http::HttpClient& http, std::string baseUrl,
                std::unique_ptr<storage::Preferences> deviceMarks = nullptr);
  ~RemoteBackend() override;
  RemoteBackend(const RemoteBackend&) = delete;
  RemoteBackend& operator=(const RemoteBackend&) = delete;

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

  // Advances the HTTP client, then delivers the answers that have arrived.
  void Poll() override;
  std::size_t Pending() const override;

 private:
  using Reply = std::function<void()>;
  // Makes the reply for a successful answer's body; nothing when the body is unreadable.
  using Reader = std::function<std::optional<Reply>(const nlohmann::json& body)>;
  struct State {
    std::string token;
    std::vector<Reply> replies;
  };

  void Post(const std::string& path, const nlohmann::json& body, Reader reader, ErrorCallback onError);
  void PostSignIn(const std::string& email, const std::string& password, bool remember,
                  std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError);

  static std::string MarkKey(const std::string& email);

  http::HttpClient& http_;
  std::string baseUrl_;
  std::shared_ptr<State> state_;
  std::shared_ptr<storage::Preferences> deviceMarks_;
  std::size_t pending_ = 0;
};

}  // namespace vornik::backend
