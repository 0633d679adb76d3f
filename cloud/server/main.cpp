// vornik-server: the backend service over HTTP(S).
#include <malloc.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "cloud/CloudService.h"
#include "cloud/ServiceLog.h"
#include "cloud/server/DatabaseWait.h"
#include "cloud/server/HttpApi.h"
#include "cloud/server/HttpServer.h"
#include "cloud/server/LogWriter.h"
#include "cloud/server/RequestDispatcher.h"
#include "cloud/server/ServerOptions.h"

namespace {

using namespace vornik::cloud;

// SIGTERM and SIGINT stop the server cleanly; they are blocked in every thread and
// taken by one waiting thread, so no handler state is needed.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// Every open connection holds a descriptor; the soft limit is often 1,024, far below
// the connection cap, so it is raised as far as the hard limit allows.
void RaiseDescriptorLimit(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return;
  }
  const rlim_t target = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(wanted));
  if (limit.rlim_cur < target) {
    limit.rlim_cur = target;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

HttpServerOptions FrontEndOptions(const ServerOptions& options, const ServiceLog& log) {
  HttpServerOptions front;
  front.log = log;
  front.listen = options.listen;
  front.port = options.port;
  front.tlsCert = options.tlsCert;
  front.tlsKey = options.tlsKey;
  front.ioThreads = options.ioThreads;
  front.maxConnections = static_cast<std::size_t>(options.maxConnections);
  front.maxConnectionsPerClient = static_cast<std::size_t>(options.maxConnectionsPerClient);
  front.answerBudget = static_cast<std::size_t>(options.answerBudgetMiB) * 1024 * 1024;
  front.writeTimeout = std::chrono::seconds(options.writeTimeoutSeconds);
  front.clientAddressHeader = options.clientAddressHeader;
  front.idleTimeout = std::chrono::seconds(options.keepAliveSeconds);
  front.headerTimeout = std::chrono::seconds(options.headerTimeoutSeconds);
  front.requestTimeout = std::chrono::seconds(options.requestTimeoutSeconds);
  return front;
}

DispatchLimits PoolLimits(const ServerOptions& options) {
  DispatchLimits limits;
  limits.readThreads = ReadThreadsOf(options);
  limits.readQueue = static_cast<std::size_t>(options.maxConnections);
  limits.storeThreads = static_cast<std::size_t>(options.threads);
  limits.storeQueue = static_cast<std::size_t>(options.maxConnections);
  limits.hashingThreads = options.service.hashRunning;
  // The hashing gates bound the hashes that run and wait; a pool's queue also holds the
  // task a thread is about to take when it finishes the one before.
  limits.hashingQueue = options.service.hashWaiting + options.service.hashRunning;
  limits.registerThreads = options.service.registerHashRunning;
  limits.registerQueue = options.service.registerHashWaiting + options.service.registerHashRunning;
  return limits;
}

int Serve(const ServerOptions& options) {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit(static_cast<std::size_t>(options.maxConnections) + 1024);

  const ServiceLog log = StderrLog();
  auto opened =
      OpenStoreAtStart(ParseStoreLocation(options.database), options.store, options.dbWaitSeconds, signals, log);
  if (opened.stopped) {
    std::cerr << "vornik-server: stopped while waiting for the database\n";
    return kExitSuccess;
  }
  if (!opened.store) {
    std::cerr << "vornik-server: " << opened.failure << "\n";
    return kExitFailure;
  }
  auto store = std::move(opened.store);
  // From here on a line per request: written in batches from a thread of its own, never
  // by the I/O threads (the store keeps the direct log for its rare warnings).
  LogWriter logWriter(stderr);
  const ServiceLog requestLog = logWriter.Log();
  SystemClock clock;
  CloudService service(*store, clock, options.service, requestLog);
  HttpApi api(service);
  RequestDispatcher dispatcher(api, PoolLimits(options));
  HttpServerOptions front = FrontEndOptions(options, requestLog);
  front.checkToken = [&dispatcher](std::string authorization, auto done) {
    dispatcher.CheckToken(std::move(authorization), std::move(done));
  };
  HttpServer server(std::move(front), [&dispatcher](auto request, auto respond) {
    dispatcher.Dispatch(std::move(request), std::move(respond));
  });
  int port = 0;
  try {
    port = server.Bind();
  } catch (const ListenError& failure) {
    std::cerr << "vornik-server: " << failure.what() << "\n";
    return kExitBadUsage;
  } catch (const TlsSetupError& failure) {
    std::cerr << "vornik-server: " << failure.what() << "\n";
    return kExitBadUsage;
  }
  std::thread stopper([&server, signals] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  });
  const char* scheme = options.tlsCert.empty() ? "http" : "https";
  // The one line on standard output: scripts and tests read the port from it.
  std::cout << "vornik-server listening on " << scheme << "://" << options.listen << ":" << port << std::endl;
  struct StopperJoin {
    std::thread& thread;
    ~StopperJoin() {
      pthread_kill(thread.native_handle(), SIGTERM);  // wakes it when no signal came
      thread.join();
    }
  } joinStopper{stopper};
  server.Run();
  dispatcher.Stop();
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks (request bodies, answers) are mapped on their own and given back to the
  // system when freed; without a fixed threshold glibc raises it after the first frees,
  // and the memory of a burst of large answers would stay with the process.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  auto parsed = ParseServerOptions(argc, argv);
  if (!parsed.options) {
    (parsed.exitCode == kExitSuccess ? std::cout : std::cerr) << parsed.message << "\n";
    return parsed.exitCode;
  }
  try {
    return Serve(*parsed.options);
  } catch (const std::exception& failure) {
    std::cerr << "vornik-server: " << failure.what() << "\n";
    return kExitFailure;
  }
}
