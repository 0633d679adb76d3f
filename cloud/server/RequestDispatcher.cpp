#include "cloud/server/RequestDispatcher.h"

namespace vornik::cloud {

RequestDispatcher::RequestDispatcher(HttpApi& api, const DispatchLimits& limits)
    : api_(api),
      read_("vornik-read", limits.readThreads, limits.readQueue),
      store_("vornik-store", limits.storeThreads, limits.storeQueue),
      hashing_("vornik-hashing", limits.hashingThreads, limits.hashingQueue),
      register_("vornik-register", limits.registerThreads, limits.registerQueue) {}

void RequestDispatcher::Dispatch(std::shared_ptr<const IncomingRequest> request, Responder respond) {
  const RouteWork work = HttpApi::WorkOf(request->method, request->path);
  if (work == RouteWork::None) {
    return respond(api_.Handle(request->View()));
  }
  WorkerPool& pool = work == RouteWork::Hashing    ? hashing_
                     : work == RouteWork::Register ? register_
                     : work == RouteWork::Read     ? read_
                                                   : store_;
  // The request and its responder are moved once into what the task holds; a refused
  // task leaves them there for the busy answer.
  struct Pending {
    std::shared_ptr<const IncomingRequest> request;
    Responder respond;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(request), std::move(respond)});
  const std::string_view client = pending->request->clientAddress;
  std::function<void()> task = [this, pending] { pending->respond(api_.Handle(pending->request->View())); };
  if (work == RouteWork::Store) {
    // Writes are handed on, and answered when their commit is done.
    task = [this, pending] { api_.Handle(pending->request->View(), Owed(pending->respond)); };
  }
  if (!pool.TryPost(std::move(task), client)) {
    pending->respond(ErrorResponse(work == RouteWork::Hashing || work == RouteWork::Register
                                       ? ServiceError{503, "busy", "too many sign-ins at once; try again shortly", 1}
                                       : ServerBusy()));
  }
}

// The responder of a request handed on from the store pool, counted until it is called.
// It lets go of what the front end's responder holds (the connection) before the count
// falls, so that nothing of the front end is left to a completion once Stop returned.
Responder RequestDispatcher::Owed(Responder respond) {
  {
    std::lock_guard lock(owedMutex_);
    ++owed_;
  }
  return [this, respond = std::move(respond)](ApiResponse response) mutable {
    Responder answer = std::move(respond);
    answer(std::move(response));
    answer = nullptr;
    std::lock_guard lock(owedMutex_);
    if (--owed_ == 0) {
      allAnswered_.notify_all();
    }
  };
}

void RequestDispatcher::CheckToken(std::string authorization, std::function<void(std::optional<ServiceError>)> done) {
  auto pending = std::make_shared<std::pair<std::string, std::function<void(std::optional<ServiceError>)>>>(
      std::move(authorization), std::move(done));
  if (!read_.TryPost([this, pending] { pending->second(api_.CheckToken(pending->first)); })) {
    pending->second(ServerBusy());
  }
}

void RequestDispatcher::Stop() {
  read_.Stop();
  store_.Stop();
  hashing_.Stop();
  register_.Stop();
  std::unique_lock lock(owedMutex_);
  allAnswered_.wait(lock, [this] { return owed_ == 0; });
}

}  // namespace vornik::cloud
