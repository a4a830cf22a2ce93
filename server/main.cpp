// longgu-server: the game server. Every flag can also be given as an environment variable
// (LONGGU_ and the flag's name in capitals with '_' for '-'); a flag wins over the variable.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "server/src/http_server.h"
#include "server/src/service.h"
#include "server/src/store.h"

namespace {

using namespace longgu::server;

// One setting: its name without the leading dashes, the text used when neither flag nor variable
// gives a value, and its help line.
struct Flag {
  const char* name;
  const char* fallback;
  const char* help;
};

// The single list of settings. usage() prints it and main() seeds its value map from it, so a flag
// missing here is refused on the command line, and number() would throw when asked for it.
const Flag kFlags[] = {
    {"listen", "127.0.0.1:8642", "HOST:PORT to listen on (PORT 0: any free port)"},
    {"store", "sqlite:longgu-server.sqlite",
     "sqlite:PATH (one server process per file) or postgresql://... (any number)"},
    {"clock-offset", "0", "seconds added to the system clock (tests pass days with it)"},
    {"io-threads", "2", "threads reading and writing connections"},
    {"workers", "32",
     "threads running requests against the store; SQLite commits the writes of waiting workers"
     " together, with one fsync"},
    {"max-connections", "1024", "open connections; more are closed at once"},
    {"max-header-bytes", "8192", "largest request header (431 beyond)"},
    {"max-body-bytes", "262144", "largest request body (413 beyond)"},
    {"request-timeout-ms", "10000",
     "time for a whole request to arrive, idle keep-alive included; then the connection closes"},
    {"write-timeout-ms", "10000", "time for an answer to be taken by the client"},
    {"max-requests-per-connection", "10000", "then the connection closes"},
    {"pbkdf2-iterations", "100000", "PBKDF2-HMAC-SHA256 rounds of new password hashes"},
    {"failures-per-account", "10", "failed logins per account per minute before 429"},
    {"failures-per-address", "100", "failed logins per client address per minute before 429"},
    {"signups-per-address", "60", "new accounts per client address per minute before 429"},
    {"pg-connections", "4", "PostgreSQL connections of this process"},
    {"sqlite-sync", "full", "full: fsync every commit; normal: survive a crash, not power loss"},
    {"access-log", "-", "file for one line per request; - for stderr, off for none"},
};

// Goes to stdout when help was asked for and to stderr after a mistake.
void usage(FILE* out) {
  std::fprintf(out,
               "usage: longgu-server [--FLAG VALUE]...\n"
               "The game server: POST /db/{find,insert,update}, POST /pvp/{find,insert,update,"
               "count},\nGET /time/, GET /health, GET /metrics.\n\nFlags (environment variable "
               "in brackets, default after '='):\n");
  for (const Flag& f : kFlags) {
    std::string env = "LONGGU_";
    for (const char* c = f.name; *c; ++c)
      env += *c == '-' ? '_' : static_cast<char>(std::toupper(*c));
    // Both lines put their text at column 33: 2 + 2 + 28 + 1 characters on the first, 2 + 30 + 1
    // on the second, where an empty string supplies the padding.
    std::fprintf(out, "  --%-28s %s\n  %-30s [%s] = %s\n", f.name, f.help, "", env.c_str(),
                 f.fallback);
  }
  std::fprintf(out, "  --help                         this text\n");
}

// Reads a setting as a whole number from lo to hi, or ends the process. strtol clamps an
// overflowing text to the limits of long, which lie outside the ranges used here, so the range
// test catches that too. The key must be in the map, since at() throws otherwise.
long number(const std::map<std::string, std::string>& v, const char* key, long lo, long hi) {
  const std::string& text = v.at(key);
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || n < lo || n > hi) {
    std::fprintf(stderr, "longgu-server: --%s must be a number from %ld to %ld, not \"%s\"\n", key,
                 lo, hi, text.c_str());
    // Status 2 marks a bad command line; failures to open or start something return 1.
    std::exit(2);
  }
  return n;
}

}  // namespace

// Settles the settings first, then opens the log, blocks the signals, opens the store and starts
// the server, so a bad flag ends the process before anything is opened.
int main(int argc, char** argv) {
  std::map<std::string, std::string> values;
  for (const Flag& f : kFlags) {
    std::string env = "LONGGU_";
    for (const char* c = f.name; *c; ++c)
      env += *c == '-' ? '_' : static_cast<char>(std::toupper(*c));
    const char* set = std::getenv(env.c_str());
    // A variable that is set but empty still replaces the default.
    values[f.name] = set ? set : f.fallback;
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    // The value map holds just the known flags at this point, so it doubles as the test for an
    // unknown name. A flag in last place has no value and is refused as well.
    if (arg.rfind("--", 0) != 0 || !values.count(arg.substr(2)) || i + 1 >= argc) {
      std::fprintf(stderr, "longgu-server: unknown flag or missing value: %s\n", arg.c_str());
      usage(stderr);
      return 2;
    }
    // Takes the next argument whatever it looks like and steps over it. When a flag is repeated
    // the last value wins.
    values[arg.substr(2)] = argv[++i];
  }

  ServerOptions options;
  const std::string listen = values["listen"];
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos) {
    std::fprintf(stderr, "longgu-server: --listen needs HOST:PORT\n");
    return 2;
  }
  options.host = listen.substr(0, colon);
  // Stored under a key of its own so that number() can check it. This comes after the argument
  // loop, so "--port" is not accepted as a flag.
  values["port"] = listen.substr(colon + 1);
  options.port = static_cast<uint16_t>(number(values, "port", 0, 65535));
  options.ioThreads = static_cast<int>(number(values, "io-threads", 1, 256));
  options.workers = static_cast<int>(number(values, "workers", 1, 1024));
  options.maxConnections = static_cast<int>(number(values, "max-connections", 1, 1000000));
  // The upper bounds are 1 MiB for the header (1 << 20) and 64 MiB for the body (64 << 20).
  options.maxHeaderBytes = static_cast<uint32_t>(number(values, "max-header-bytes", 1024, 1 << 20));
  options.maxBodyBytes = static_cast<uint64_t>(number(values, "max-body-bytes", 1024, 64 << 20));
  options.requestTimeout =
      std::chrono::milliseconds(number(values, "request-timeout-ms", 10, 3600000));
  options.writeTimeout = std::chrono::milliseconds(number(values, "write-timeout-ms", 10, 3600000));
  options.maxRequestsPerConnection =
      static_cast<int>(number(values, "max-requests-per-connection", 1, 100000000));

  AuthOptions auth;
  // Applies to new hashes only: a stored hash carries its own count, which Authenticator::verify
  // reads back.
  auth.pbkdf2Iterations = static_cast<int>(number(values, "pbkdf2-iterations", 1, 100000000));
  auth.failuresPerAccountPerMinute =
      static_cast<int>(number(values, "failures-per-account", 1, 100000000));
  auth.failuresPerAddressPerMinute =
      static_cast<int>(number(values, "failures-per-address", 1, 100000000));
  auth.signupsPerAddressPerMinute =
      static_cast<int>(number(values, "signups-per-address", 1, 100000000));

  StoreOptions storeOptions;
  storeOptions.postgresConnections = static_cast<int>(number(values, "pg-connections", 1, 1000));
  if (values["sqlite-sync"] != "full" && values["sqlite-sync"] != "normal") {
    std::fprintf(stderr, "longgu-server: --sqlite-sync is full or normal\n");
    return 2;
  }
  storeOptions.sqliteFullSync = values["sqlite-sync"] == "full";

  char* end = nullptr;
  const double offset = std::strtod(values["clock-offset"].c_str(), &end);
  if (*end) {
    std::fprintf(stderr, "longgu-server: --clock-offset must be a number of seconds\n");
    return 2;
  }

  // Static, so the log callback can use it without capturing it. It keeps lines written by several
  // threads from mixing.
  static std::mutex logMutex;
  FILE* logFile = nullptr;
  const std::string& logTarget = values["access-log"];
  if (logTarget == "-") {
    logFile = stderr;
  } else if (logTarget != "off") {
    // Append mode keeps the lines of earlier runs.
    logFile = std::fopen(logTarget.c_str(), "a");
    if (!logFile) {
      std::fprintf(stderr, "longgu-server: cannot open the access log %s: %s\n", logTarget.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  if (logFile) {
    options.accessLog = [logFile](const std::string& line) {
      std::lock_guard lock(logMutex);
      std::fprintf(logFile, "%s\n", line.c_str());
      // Flushed per line, so the log can be followed live and a killed process loses no finished
      // line.
      std::fflush(logFile);
    };
  }

  // SIGINT and SIGTERM are taken by one thread only, which stops the server.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before any thread is started: new threads inherit the mask. A thread with these
  // signals unblocked could receive one, and its default action would end the process without the
  // orderly stop.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Store> store;
  try {
    store = openStore(values["store"], storeOptions);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "longgu-server: %s\n", e.what());
    return 1;
  }
  // Locals are destroyed in reverse order, so the server goes before the service, and the service
  // before the clock and store it was given.
  ServerClock clock;
  clock.setOffset(offset);
  Service service(*store, clock, auth);
  HttpServer server(service, options);
  try {
    server.start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "longgu-server: %s\n", e.what());
    return 1;
  }
  // The port is asked of the server, after start, because with port 0 the system chooses it.
  std::printf("longgu-server listening on http://%s:%u\n", options.host.c_str(),
              static_cast<unsigned>(server.port()));
  // stdout is block-buffered when it is a pipe or file, so without this a waiting parent process
  // would not see the line.
  std::fflush(stdout);

  std::thread watcher([&] {
    int sig = 0;
    // Sleeps until one of the blocked signals is pending and takes it as a plain return value, so
    // stop() runs in an ordinary thread and not under the limits of a signal handler.
    sigwait(&signals, &sig);
    std::fprintf(stderr, "longgu-server: %s, finishing requests in flight\n",
                 sig == SIGTERM ? "SIGTERM" : "SIGINT");
    server.stop();
  });
  server.wait();
  // The thread uses signals and server by reference, so it has to finish before main returns.
  watcher.join();
  // Closed only after the server has stopped, since the log callback writes to it; stderr is left
  // open.
  if (logFile && logFile != stderr) std::fclose(logFile);
  std::fprintf(stderr, "longgu-server: stopped\n");
  return 0;
}
