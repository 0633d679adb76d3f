/*
 * Turns backend calls into JSON POST requests and holds their outcomes until the owner polls. A
 * public method builds a body and a reader and gives both to Post, which adds the headers and
 * sends. When a transfer completes, its callback decodes the answer and appends a ready closure to
 * the shared State; Poll later runs those closures, and that is where the caller's callbacks are
 * invoked. State also holds the session token. Sign-in and resume set it from inside their
 * readers, so it is stored before the matching success callback is delivered.
 */
#include "platform/backend/RemoteBackend.h"

#include <algorithm>

#include "platform/backend/RemoteWire.h"

namespace vornik::backend {

using nlohmann::json;

namespace {

// Replaces an empty callback with one that does nothing, so the closures queued by Post can call
// onError without a test; calling an empty std::function would throw std::bad_function_call.
RemoteBackend::ErrorCallback OrIgnore(RemoteBackend::ErrorCallback onError) {
  return onError ? onError : [](const BackendError&) {};
}

// Binds a decoded value to the caller's callback and returns a closure for Poll to run later. The
// closure owns the value and a copy of the callback, because the JSON answer and the reader's
// locals are gone by then. It can be called even when onSuccess is empty and then does nothing, so
// Poll needs no check.
template <class Value>
std::function<void()> Hand(const std::function<void(const Value&)>& onSuccess, Value value) {
  return [onSuccess, value = std::move(value)] {
    if (onSuccess) {
      onSuccess(value);
    }
  };
}

// For calls such as Register and SignOut, where success itself is the whole result.
std::function<void()> Hand(const std::function<void()>& onSuccess) {
  return [onSuccess] {
    if (onSuccess) {
      onSuccess();
    }
  };
}

}  // namespace

// The unique_ptr becomes a shared_ptr so that a sign-in reader can watch the marks through a
// weak_ptr. `http` is kept by reference, so it must stay alive for as long as calls are made or
// polled here.
RemoteBackend::RemoteBackend(http::HttpClient& http, std::string baseUrl,
                             std::unique_ptr<storage::Preferences> deviceMarks)
    : http_(http),
      baseUrl_(std::move(baseUrl)),
      state_(std::make_shared<State>()),
      deviceMarks_(std::move(deviceMarks)) {
  // Request paths begin with a slash, so a root ending in "7380/" would otherwise give
  // "7380//v1/sign-in". The empty test comes first because back() on an empty string is undefined.
  while (!baseUrl_.empty() && baseUrl_.back() == '/') {
    baseUrl_.pop_back();
  }
}

// Transfers still running hold only a weak reference to the state, so their answers are
// dropped once the client is gone.
RemoteBackend::~RemoteBackend() = default;

// Sends one request and arranges for one of two outcomes to be queued: the reply made by `reader`,
// or onError with the reason. The reader runs when the transfer completes, so its side effects,
// such as storing a token, come before Poll delivers the reply. The token for the header is read
// at the time of the call; a later change does not affect a request already built.
void RemoteBackend::Post(const std::string& path, const json& body, Reader reader, ErrorCallback onError) {
  onError = OrIgnore(std::move(onError));
  // Counted from here until Poll takes the reply, so an answer that has arrived but is not yet
  // delivered is still pending.
  ++pending_;
  http::Request request;
  request.method = "POST";
  request.url = baseUrl_ + path;
  request.headers.emplace_back("Content-Type", "application/json");
  request.headers.emplace_back("Accept", "application/json");
  if (!state_->token.empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + state_->token);
  }
  // Fields come from the user's typing and stored values: a byte that is not UTF-8 is
  // sent as U+FFFD rather than stopping the app.
  request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  std::weak_ptr<State> weak = state_;
  http_.Send(std::move(request), [weak, reader = std::move(reader), onError](const http::Response& response) {
    // The lock keeps State alive through the whole callback, including the push at its end.
    auto state = weak.lock();
    if (!state) {
      return;
    }
    if (!response.IsSuccess()) {
      // Reached for failed transfers as well as error statuses; ErrorOf tells them apart. The
      // error is built now and stored in the closure, which keeps no reference to `response`.
      state->replies.push_back([onError, error = wire::ErrorOf(response)] { onError(error); });
      return;
    }
    // Stays empty when the body is not a JSON object or the reader refuses it. That holds even for
    // calls that ignore the answer's content: a Register answered with a success status and an
    // empty body ends in onError.
    std::optional<Reply> reply;
    if (auto answer = wire::BodyOf(response)) {
      reply = reader(*answer);
    }
    if (!reply) {
      const BackendError error{BackendError::Kind::Transport, 0, "unreadable_answer",
                               "the service's answer could not be read"};
      reply = [onError, error] { onError(error); };
    }
    state->replies.push_back(std::move(*reply));
  });
}

void RemoteBackend::Poll() {
  http_.Poll();
  // The queue is swapped out before a reply runs, because a callback may start new requests, and
  // an append to the vector being walked could invalidate the loop's iterators. Replies queued in
  // the meantime wait for the next Poll.
  std::vector<Reply> ready;
  ready.swap(state_->replies);
  for (auto& reply : ready) {
    // Lowered before the call, so a callback that asks Pending() no longer counts its own request:
    // with two replies ready and nothing else running, the first sees 1 and the second 0.
    --pending_;
    reply();
  }
}

std::size_t RemoteBackend::Pending() const { return pending_; }

void RemoteBackend::SignIn(const std::string& email, const std::string& password,
                           std::function<void(const EntityKey&)> onSuccess, ErrorCallback onError) {
  // Shares the remembered path but passes on just the entity. The wrapper lambda is never empty,
  // so the test in Hand cannot notice a missing caller callback; the wrapper has to test for it
  // again.
  PostSignIn(
      email, password, false,
      [onSuccess](const RememberedSession& session) {
        if (onSuccess) {
          onSuccess(session.entity);
        }
      },
      std::move(onError));
}

void RemoteBackend::SignInRemembered(const std::string& email, const std::string& password,
                                     std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) {
  PostSignIn(email, password, true, std::move(onSuccess), std::move(onError));
}

// Common path of both sign-ins. The reader captures weak pointers and copies instead of `this`,
// since it may be invoked after the call has returned. `remember` is sent only when true;
// otherwise the field is absent.
void RemoteBackend::PostSignIn(const std::string& email, const std::string& password, bool remember,
                               std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) {
  std::weak_ptr<State> weak = state_;
  json body{{"email", email}, {"password", password}};
  if (remember) {
    body["remember"] = true;
  }
  const std::string key = MarkKey(email);
  if (deviceMarks_) {
    // With no stored mark for this address the field is left out, and the sign-in goes ahead
    // without it.
    if (auto mark = deviceMarks_->GetString(key)) {
      body["deviceMark"] = *mark;
    }
  }
  std::weak_ptr<storage::Preferences> marks = deviceMarks_;
  Post(
      "/v1/sign-in", body,
      [weak, marks, key, onSuccess](const json& answer) -> std::optional<Reply> {
        auto entity = wire::ReadEntity(answer);
        auto token = answer.find("sessionToken");
        // Both parts must be readable before anything is stored: an answer with an entity but no
        // token leaves the current session and the stored mark as they were.
        if (!entity || token == answer.end() || !token->is_string()) {
          return std::nullopt;
        }
        if (auto state = weak.lock()) {
          state->token = token->get<std::string>();
        }
        auto mark = answer.find("deviceMark");
        auto keep = marks.lock();
        // GetString's result is compared as an optional: an empty one differs from any string, so
        // a first mark is written, while an unchanged mark causes no write. An answer without a
        // mark is not an error.
        if (keep && mark != answer.end() && mark->is_string() && keep->GetString(key) != mark->get<std::string>()) {
          // A mark that cannot be written costs this device only its exemption from
          // the slow-down at the next sign-in; the sign-in itself stands.
          (void)keep->SetString(key, mark->get<std::string>());
        }
        return Hand(onSuccess, RememberedSession{*entity, token->get<std::string>()});
      },
      std::move(onError));
}

// The answer needs to hold just the entity; the token kept is the one the caller passed in. It is
// adopted only after a readable success answer, so until then, and after a failure, requests go on
// using the previous token, if there was one.
void RemoteBackend::ResumeSession(const std::string& sessionToken,
                                  std::function<void(const RememberedSession&)> onSuccess, ErrorCallback onError) {
  std::weak_ptr<State> weak = state_;
  Post(
      "/v1/sessions/resume", json{{"sessionToken", sessionToken}},
      [weak, sessionToken, onSuccess](const json& answer) -> std::optional<Reply> {
        auto entity = wire::ReadEntity(answer);
        if (!entity) {
          return std::nullopt;
        }
        if (auto state = weak.lock()) {
          state->token = sessionToken;
        }
        return Hand(onSuccess, RememberedSession{*entity, sessionToken});
      },
      std::move(onError));
}

void RemoteBackend::SignOut(std::function<void()> onSuccess, ErrorCallback onError) {
  // The request carries the session; calls made after it carry none, whatever it answers.
  Post(
      "/v1/sign-out", json::object(), [onSuccess](const json&) -> std::optional<Reply> { return Hand(onSuccess); },
      std::move(onError));
  // Must follow Post, which copies the token into the header; clearing first would send the
  // sign-out without its session.
  state_->token.clear();
}

// Gives the caller the whole answer as compact JSON text, not just its "account" member. The text
// is serialised anew from the parsed value, so spacing and key order may differ from what the
// service sent.
void RemoteBackend::ExportAccount(std::function<void(const std::string& json)> onSuccess, ErrorCallback onError) {
  Post(
      "/v1/account/export", json::object(),
      [onSuccess](const json& answer) -> std::optional<Reply> {
        if (!answer.is_object() || !answer.contains("account")) {
          return std::nullopt;
        }
        return Hand(onSuccess, answer.dump(-1, ' ', false, json::error_handler_t::replace));
      },
      std::move(onError));
}

// The token is dropped only once the service has confirmed with a readable answer; after an error,
// such as a refused password, the session stays usable on this side.
void RemoteBackend::DeleteAccount(const std::string& password, std::function<void()> onSuccess, ErrorCallback onError) {
  std::weak_ptr<State> weak = state_;
  Post(
      "/v1/account/delete", json{{"password", password}},
      [weak, onSuccess](const json&) -> std::optional<Reply> {
        if (auto state = weak.lock()) {
          state->token.clear();
        }
        return Hand(onSuccess);
      },
      std::move(onError));
}

// Folds A to Z only, without the locale, so bytes of non-ASCII letters stay unchanged: "Ann@Mail"
// gives "deviceMark ann@mail". A change to this format would make marks already stored impossible
// to find.
std::string RemoteBackend::MarkKey(const std::string& email) {
  std::string address = email;
  std::transform(address.begin(), address.end(), address.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return "deviceMark " + address;
}

// Opens no session: the answer's content is ignored and no token is stored, so a sign-in has to
// follow.
void RemoteBackend::Register(const RegisterRequest& request, std::function<void()> onSuccess, ErrorCallback onError) {
  Post(
      "/v1/register",
      json{{"email", request.email},
           {"password", request.password},
           {"requireBothUserNameAndEmail", request.requireBothUserNameAndEmail}},
      [onSuccess](const json&) -> std::optional<Reply> { return Hand(onSuccess); }, std::move(onError));
}

// onSuccess means that the request was answered, not that all entries were stored; an entry
// refused by the service arrives there with its own `ok` set to false and a message.
void RemoteBackend::StoreObjects(const EntityKey& entity, const std::vector<StoreEntry>& entries,
                                 std::function<void(const StoreResult&)> onSuccess, ErrorCallback onError) {
  Post(
      "/v1/objects/store", wire::StoreBody(entity, entries),
      [onSuccess](const json& answer) -> std::optional<Reply> {
        auto result = wire::ReadStoreResult(answer);
        // The explicit optional is needed because the closure and std::nullopt have no common type
        // for the conditional operator.
        return result ? std::optional<Reply>(Hand(onSuccess, std::move(*result))) : std::nullopt;
      },
      std::move(onError));
}

void RemoteBackend::ReadObjects(const EntityKey& entity, std::function<void(const ObjectList&)> onSuccess,
                                ErrorCallback onError) {
  Post(
      "/v1/objects/read", json{{"entity", wire::EntityJson(entity)}},
      [onSuccess](const json& answer) -> std::optional<Reply> {
        auto objects = wire::ReadObjects(answer);
        return objects ? std::optional<Reply>(Hand(onSuccess, std::move(*objects))) : std::nullopt;
      },
      std::move(onError));
}

// `sinceMark` goes out as "since"; the answer brings a mark of its own, delivered in ObjectChanges
// together with the changed and deleted names.
void RemoteBackend::ReadChanges(const EntityKey& entity, std::int64_t sinceMark,
                                std::function<void(const ObjectChanges&)> onSuccess, ErrorCallback onError) {
  Post(
      "/v1/objects/changes", json{{"entity", wire::EntityJson(entity)}, {"since", sinceMark}},
      [onSuccess](const json& answer) -> std::optional<Reply> {
        auto changes = wire::ReadChanges(answer);
        return changes ? std::optional<Reply>(Hand(onSuccess, std::move(*changes))) : std::nullopt;
      },
      std::move(onError));
}

void RemoteBackend::ReadHistory(const EntityKey& entity, const std::string& name,
                                std::function<void(const std::vector<ObjectVersion>&)> onSuccess,
                                ErrorCallback onError) {
  Post(
      "/v1/objects/history", json{{"entity", wire::EntityJson(entity)}, {"name", name}},
      [onSuccess](const json& answer) -> std::optional<Reply> {
        auto versions = wire::ReadHistory(answer);
        return versions ? std::optional<Reply>(Hand(onSuccess, std::move(*versions))) : std::nullopt;
      },
      std::move(onError));
}

// The answer is a single store entry at the top level, not a "results" array, hence ReadStoreEntry
// directly.
void RemoteBackend::RestoreVersion(const EntityKey& entity, const std::string& name, std::int64_t version,
                                   std::function<void(const StoreEntryResult&)> onSuccess, ErrorCallback onError) {
  Post(
      "/v1/objects/restore", json{{"entity", wire::EntityJson(entity)}, {"name", name}, {"version", version}},
      [onSuccess](const json& answer) -> std::optional<Reply> {
        auto restored = wire::ReadStoreEntry(answer);
        return restored ? std::optional<Reply>(Hand(onSuccess, std::move(*restored))) : std::nullopt;
      },
      std::move(onError));
}

// An empty "entries" array is a success and gives an empty vector; a missing one is an unreadable
// answer.
void RemoteBackend::ReadLeaderboard(const std::string& statistic, int startPosition, int maxCount,
                                    std::function<void(const std::vector<LeaderboardEntry>&)> onSuccess,
                                    ErrorCallback onError) {
  Post(
      "/v1/leaderboard/read", json{{"statistic", statistic}, {"startPosition", startPosition}, {"maxCount", maxCount}},
      [onSuccess](const json& answer) -> std::optional<Reply> {
        auto entries = wire::ReadLeaderboard(answer);
        return entries ? std::optional<Reply>(Hand(onSuccess, std::move(*entries))) : std::nullopt;
      },
      std::move(onError));
}

// The map becomes a JSON object keyed by statistic name, for example {"wins": 3}; an empty map is
// sent as {}.
void RemoteBackend::UpdateCharacterStatistics(const std::string& characterId,
                                              const std::map<std::string, int>& statistics,
                                              std::function<void()> onSuccess, ErrorCallback onError) {
  Post(
      "/v1/characters/statistics", json{{"characterId", characterId}, {"statistics", statistics}},
      [onSuccess](const json&) -> std::optional<Reply> { return Hand(onSuccess); }, std::move(onError));
}

}  // namespace vornik::backend
