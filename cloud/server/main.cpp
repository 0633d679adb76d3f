// vornik-server: the backend service over HTTP(S).
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <thread>

#include "cloud/CloudService.h"
#include "cloud/server/BackupCommand.h"
#include "cloud/server/DatabaseWait.h"
#include "cloud/server/DrainController.h"
#include "cloud/server/HttpApi.h"
#include "cloud/server/HttpServer.h"
#include "cloud/server/LogWriter.h"
#include "cloud/server/MeteredStore.h"
#include "cloud/server/MetricsRegistry.h"
#include "cloud/server/OperatorRoutes.h"
#include "cloud/server/RequestDispatcher.h"
#include "cloud/server/RequestLogLine.h"
#include "cloud/server/ServerOptions.h"
#include "cloud/server/SignalWait.h"
#include "cloud/server/SystemdNotify.h"
#include "cloud/ServiceLog.h"

namespace {

using namespace vornik::cloud;

// SIGTERM and SIGINT stop the server (gracefully, see DrainController), SIGHUP reloads
// the TLS certificate. They are blocked in every thread and taken by one waiting thread,
// so no handler state is needed.
sigset_t SignalSet(std::initializer_list<int> numbers) {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : numbers) {
    sigaddset(&signals, number);
  }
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
  front.logFormat = options.logFormat;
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
  limits.storeThreads = StoreThreadsOf(options);
  limits.storeQueue = static_cast<std::size_t>(options.maxConnections);
  limits.hashingThreads = options.service.hashRunning;
  // The hashing gates bound the hashes that run and wait; a pool's queue also holds the
  // task a thread is about to take when it finishes the one before.
  limits.hashingQueue = options.service.hashWaiting + options.service.hashRunning;
  limits.registerThreads = options.service.registerHashRunning;
  limits.registerQueue = options.service.registerHashWaiting + options.service.registerHashRunning;
  return limits;
}

// In JSON mode every line is one JSON object: request lines are made so by the front
// end, and every other line (which never begins with '{') is wrapped as a message.
ServiceLog JsonLines(ServiceLog inner) {
  return [inner = std::move(inner)](std::string_view line) {
    if (!line.empty() && line.front() == '{') {
      return inner(line);
    }
    inner(JsonMessageLine(std::chrono::system_clock::now(), line));
  };
}

MetricsSnapshot SnapshotOf(const HttpServer& server, const RequestDispatcher& dispatcher,
                           const OperatorRoutes& routes) {
  const FrontEndCounters counters = server.Counters();
  MetricsSnapshot snapshot;
  snapshot.connectionsOpen = counters.open;
  snapshot.connectionsRefused = counters.refused;
  snapshot.requestsInFlight = counters.inFlight;
  snapshot.bodyBudgetBytes = counters.bodyBytes;
  snapshot.bodyBudgetLimitBytes = counters.bodyBudget;
  snapshot.bodyBudgetRefusals = counters.bodyRefusals;
  snapshot.answerBudgetBytes = counters.answerBytes;
  snapshot.answerBudgetLimitBytes = counters.answerBudget;
  snapshot.answerBudgetRefusals = counters.answerRefusals;
  const auto pool = [](std::string_view name, const WorkerPool& workers) {
    return MetricsSnapshot::Pool{name, workers.Queued(), workers.Threads(), workers.Refused()};
  };
  snapshot.pools = {pool("read", dispatcher.ReadPool()), pool("store", dispatcher.StorePool()),
                    pool("hashing", dispatcher.HashingPool()), pool("register", dispatcher.RegisterPool())};
  snapshot.draining = routes.Draining();
  return snapshot;
}

// Waits up to `timeout` for SIGTERM or SIGINT; a SIGHUP meanwhile runs `onHangUp` and the
// wait goes on.
bool WaitForStopSignal(const sigset_t& signals, std::chrono::milliseconds timeout,
                       const std::function<void()>& onHangUp) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const int signal = WaitForSignal(signals, end - std::chrono::steady_clock::now());
    if (signal != SIGHUP) {
      return signal != 0;
    }
    onHangUp();
  }
}

// SIGHUP: the certificate pair is read again for the connections that come next.
void ReloadCertificate(HttpServer& server, const ServerOptions& options, const SystemdNotify& notify,
                       const ServiceLog& log) {
  if (options.tlsCert.empty()) {
    log("SIGHUP: nothing to reload (no --tls-cert)");
    return;
  }
  // A notice the service manager does not get only delays what it shows; READY=1 at the
  // start says when notices cannot be sent at all.
  static_cast<void>(notify.Send("RELOADING=1"));
  if (const auto reloaded = server.ReloadTls(); !reloaded) {
    log("certificate reload failed, the previous certificate stays: " + reloaded.Error().message);
  } else {
    log("certificate reloaded: new connections use " + options.tlsCert);
  }
  static_cast<void>(notify.Send("READY=1"));
}

// The metrics' own listener when they have one: plain HTTP, one thread, /metrics and
// nothing else.
std::unique_ptr<HttpServer> MetricsServer(const MetricsPlacement& placement, const ServerOptions& options,
                                          const ServiceLog& log, OperatorRoutes& routes) {
  if (!placement.ownListener) {
    return nullptr;
  }
  HttpServerOptions own;
  own.listen = placement.address;
  own.port = placement.port;
  own.ioThreads = 1;
  own.maxConnections = 64;
  own.log = log;
  own.logFormat = options.logFormat;
  return std::make_unique<HttpServer>(
      std::move(own), [&routes](auto request, auto respond) { routes.Handle(std::move(request), std::move(respond)); });
}

// The signal thread: SIGHUP reloads the certificate, the first SIGTERM or SIGINT runs the
// graceful stop (a further one cuts it short). Returns the stop's outcome, or at once
// when woken with `ended` set (the server ended without a signal).
DrainController::Outcome WatchSignals(const sigset_t& signals, const std::atomic<bool>& ended, HttpServer& server,
                                      OperatorRoutes& routes, const ServerOptions& options, const SystemdNotify& notify,
                                      const ServiceLog& log) {
  const auto hangUp = [&] { ReloadCertificate(server, options, notify, log); };
  while (!WaitForStopSignal(signals, std::chrono::hours(24), hangUp)) {
  }
  if (ended) {
    return {};
  }
  static_cast<void>(notify.Send("STOPPING=1"));  // as for RELOADING=1
  DrainController drain(
      {std::chrono::seconds(options.drainSeconds), std::chrono::seconds(options.stopSeconds)},
      {[&] {
         routes.BeginDrain();
         server.BeginDrain();
       },
       [&] { server.StopAccepting(); }, [&] { return server.RequestsInFlight(); }, [&] { server.Stop(); }},
      log);
  return drain.Run([&](std::chrono::milliseconds timeout) { return WaitForStopSignal(signals, timeout, hangUp); });
}

int Serve(const ServerOptions& options) {
  const sigset_t stopSignals = SignalSet({SIGTERM, SIGINT});
  const sigset_t signals = SignalSet({SIGTERM, SIGINT, SIGHUP});
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit(static_cast<std::size_t>(options.maxConnections) + 1024);

  const bool json = options.logFormat == LogFormat::Json;
  const ServiceLog storeLog = json ? JsonLines(StderrLog()) : StderrLog();
  // The options' check has read the location already.
  auto opened = OpenStoreAtStart(ParseStoreLocation(options.database).Value(), options.store, options.dbWaitSeconds,
                                 stopSignals, storeLog);
  if (opened.stopped) {
    std::cerr << "vornik-server: stopped while waiting for the database\n";
    return ExitSuccess;
  }
  if (!opened.store) {
    std::cerr << "vornik-server: " << opened.failure << "\n";
    return ExitFailure;
  }
  MetricsRegistry metrics;
  MeteredStore store(std::move(opened.store), metrics);
  // From here on a line per request: written in batches from a thread of its own, never
  // by the I/O threads (the store keeps the direct log for its rare warnings).
  LogWriter logWriter(stderr);
  const ServiceLog log = json ? JsonLines(logWriter.Log()) : logWriter.Log();
  SystemClock clock;
  CloudService service(store, clock, options.service, log);
  HttpApi api(service);
  RequestDispatcher dispatcher(api, PoolLimits(options));
  const MetricsPlacement placement = PlaceMetrics(options).Value();  // the options' check placed them
  OperatorRoutes routes(metrics, placement.onMain, [&dispatcher](auto request, auto respond) {
    dispatcher.Dispatch(std::move(request), std::move(respond));
  });
  HttpServerOptions front = FrontEndOptions(options, log);
  front.checkToken = [&dispatcher](std::string authorization, auto done) {
    dispatcher.CheckToken(std::move(authorization), std::move(done));
  };
  front.observe = [&metrics](const AnsweredRequest& answered) {
    metrics.CountRequest(answered.path, OperatorRoutes::IsKnownRoute(answered.method, answered.path), answered.status,
                         answered.seconds);
  };
  HttpServer server(std::move(front),
                    [&routes](auto request, auto respond) { routes.Handle(std::move(request), std::move(respond)); });
  OperatorRoutes metricsRoutes(metrics, true, nullptr);
  const auto metricsServer = MetricsServer(placement, options, log, metricsRoutes);
  metrics.SetSnapshotSource([&server, &dispatcher, &routes] { return SnapshotOf(server, dispatcher, routes); });
  const auto refused = [](const vornik::Error& error) {
    std::cerr << "vornik-server: " << error.message << "\n";
    return ExitBadUsage;
  };
  const auto port = server.Bind();
  if (!port) return refused(port.Error());
  const auto metricsPort = metricsServer ? metricsServer->Bind() : vornik::Expected<int>(0);
  if (!metricsPort) return refused(metricsPort.Error());
  const SystemdNotify notify = SystemdNotify::FromEnvironment();
  std::atomic<bool> ended{false};
  DrainController::Outcome outcome;
  std::thread watcher([&] { outcome = WatchSignals(signals, ended, server, routes, options, notify, log); });
  const char* scheme = options.tlsCert.empty() ? "http" : "https";
  // The first line on standard output: scripts and tests read the port from it.
  std::cout << "vornik-server listening on " << scheme << "://" << options.listen << ":" << *port << std::endl;
  if (metricsServer) {
    std::cout << "vornik-server metrics on http://" << placement.address << ":" << *metricsPort << "/metrics"
              << std::endl;
  }
  if (const auto told = notify.Send("READY=1"); !told) {
    log(told.Error().message);
  }
  struct WatcherJoin {
    std::thread& thread;
    std::atomic<bool>& ended;
    void Join() {
      if (thread.joinable()) {
        ended = true;
        pthread_kill(thread.native_handle(), SIGTERM);  // wakes it when no signal came
        thread.join();
      }
    }
    ~WatcherJoin() { Join(); }
  } joinWatcher{watcher, ended};
  std::thread metricsThread;
  if (metricsServer) {
    metricsThread = std::thread([listener = metricsServer.get()] {
      pthread_setname_np(pthread_self(), "vornik-metrics");  // the scrape's cost is this thread's
      listener->Run();
    });
  }
  server.Run();
  if (metricsServer) {
    metricsServer->Stop();
    metricsThread.join();
  }
  dispatcher.Stop();
  joinWatcher.Join();
  return outcome.cut > 0 ? ExitFailure : ExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Large blocks (request bodies, answers) are mapped on their own and given back to the
  // system when freed; without a fixed threshold glibc raises it after the first frees,
  // and the memory of a burst of large answers would stay with the process.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  if (argc > 1 && std::string_view(argv[1]) == "backup") {
    return RunBackupCommand(argc - 1, argv + 1);
  }
  auto parsed = ParseServerOptions(argc, argv);
  if (!parsed.options) {
    (parsed.exitCode == ExitSuccess ? std::cout : std::cerr) << parsed.message << "\n";
    return parsed.exitCode;
  }
  try {
    return Serve(*parsed.options);
  } catch (const std::exception& failure) {
    std::cerr << "vornik-server: " << failure.what() << "\n";
    return ExitFailure;
  }
}
