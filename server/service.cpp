// SPDX-License-Identifier: MIT
#include "server/service.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "core/pc/key_script.h"
#include "core/pc/sha256.h"
#include "server/text.h"
#include "server/web_files.h"

namespace {

// Whole seconds since 1970, the unit of received_at, the leases and the period starts.
std::int64_t system_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Strings go through json_string(), which quotes them; numbers are written bare. A total of 0 is
// left out: rows from table() carry none, while a run read singly counts at least itself.
std::string run_json(const StoredRun& r) {
  return "{\"id\":" + std::to_string(r.id) + ",\"score\":" + std::to_string(r.score) +
         ",\"level\":" + std::to_string(r.level) + ",\"initials\":" + json_string(r.initials) +
         ",\"rank\":" + std::to_string(r.rank) +
         (r.total ? ",\"total\":" + std::to_string(r.total) : std::string()) +
         ",\"version\":" + json_string(r.version) +
         ",\"length_seconds\":" + format_seconds(std::uint64_t(r.length_ns)) +
         ",\"trace_sha256\":" + json_string(r.trace_sha256) +
         ",\"received_at\":" + json_string(utc_time(r.received_at)) + "}";
}

void answer(httplib::Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_content(json + "\n", "application/json");
}

// Gives errors one shape, {"error": "..."}, for the handlers, the library's own refusals and
// exceptions alike.
void refuse(httplib::Response& res, int status, const std::string& why) {
  answer(res, status, "{\"error\":" + json_string(why) + "}");
}

using Clock = std::chrono::steady_clock;

// A connection's socket with a deadline for each request on it: the request line, the headers
// and the body must all have come within it, so that a client sending a byte a second is cut
// off however small its bytes are. Each read or write also has its own timeout.
class DeadlineStream final : public httplib::Stream {
 public:
  // deadline_ starts as the moment of construction, so reads fail until start_request() has been
  // called.
  DeadlineStream(int sock, std::chrono::milliseconds each) : sock_(sock), each_(each) {}
  void start_request(std::chrono::milliseconds whole) { deadline_ = Clock::now() + whole; }
  bool past_deadline() const { return Clock::now() >= deadline_; }

  bool is_readable() const override { return wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }
  // A passed deadline or timeout gives -1, which the library takes as a failed read; 0 from recv
  // means the client closed its side.
  ssize_t read(char* ptr, size_t size) override {
    if (!wait(POLLIN)) return -1;
    return ::recv(sock_, ptr, size, 0);
  }
  ssize_t write(const char* ptr, size_t size) override {
    // Writing is held to its own timeout but not to the request's deadline. A submission may wait
    // for its verification long after the request arrived, and its answer must still go out.
    if (!wait(POLLOUT, false)) return -1;
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
    // which by default ends the whole process.
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address(::getsockname, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Waits for the socket within its timeout and, for reading, the request's deadline.
  bool wait(short events, bool reading = true) const {
    // The shorter of the two limits counts. With 10000 ms for one read and 3200 ms left of the
    // request, the wait is 3200 ms. Less than a whole millisecond left is cut to 0 and counts as
    // passed.
    auto limit = each_;
    if (reading) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return false;
      limit = std::min(limit, left);
    }
    pollfd p{sock_, events, 0};
    int rc;
    // A signal can interrupt poll before anything happened on the socket; that is no timeout, so
    // the wait is begun again.
    do {
      rc = ::poll(&p, 1, int(limit.count()));
    } while (rc < 0 && errno == EINTR);
    // poll also reports errors and hang-ups here without being asked; the recv or send that
    // follows then returns them to the caller.
    return rc > 0;
  }
  // Takes getpeername or getsockname, which share one signature. If the call fails or the family
  // is neither IPv4 nor IPv6, the address stays empty and the port 0.
  void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip.clear();
    port = 0;
    if (get(sock_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
    char buf[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
      inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf);
      port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
      const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
      inet_ntop(AF_INET6, &in->sin6_addr, buf, sizeof buf);
      port = ntohs(in->sin6_port);
    }
    ip = buf;
  }

  int sock_;
  std::chrono::milliseconds each_;
  Clock::time_point deadline_ = Clock::now();
};

// The library's server with each connection served over a DeadlineStream.
class DeadlineServer final : public httplib::Server {
 public:
  // The library listens with a backlog of 5: a burst of clients connecting at once would find
  // the queue full and lose their requests. Listening again on the bound socket raises it.
  bool deepen_backlog() { return ::listen(svr_sock_, 256) == 0; }

  std::chrono::milliseconds request_time{10'000};
  std::chrono::milliseconds idle{5'000};  // between the requests of a kept connection
  std::size_t requests_per_connection = 100;

 private:
  // Serves the requests of one connection in turn on the calling thread. The wait for the next
  // request has its own, idle, limit, and the request's deadline starts once its first bytes are
  // there, so a quiet kept connection does not use up the time of a request to come.
  bool process_and_close_socket(socket_t sock) override {
    DeadlineStream strm(sock, request_time);
    bool ok = false;
    // A stopped server has no listening socket any more, so kept connections end after the request
    // in hand.
    for (std::size_t left = requests_per_connection; left > 0 && svr_sock_ != INVALID_SOCKET;
         --left) {
      pollfd p{sock, POLLIN, 0};
      if (::poll(&p, 1, int(idle.count())) <= 0) break;
      strm.start_request(request_time);
      bool closed = false;
      // The second argument tells the library that this is the last request, so that its answer
      // announces the close instead of the client finding the connection gone.
      ok = process_request(strm, left == 1, closed, [](httplib::Request&) {});
      if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }
};

}  // namespace

struct ScoreService::Impl {
  Impl(ScoreDb& d, Font f, ServiceConfig c) : db(d), font(std::move(f)), config(std::move(c)) {
    // A configuration without a log or a clock gets standard error and the system's time. This has
    // to come before install() and the workers, which call both without a check.
    if (!config.log) config.log = [](const std::string& line) { std::cerr << line << std::endl; };
    if (!config.now) config.now = system_now;
    // Tells the processes on one machine apart in the queue's taken_by column; work() adds the
    // worker's number.
    worker_name = "pid" + std::to_string(::getpid());
  }

  // Held by reference: the database has to outlive the service and its worker threads.
  ScoreDb& db;
  Font font;
  ServiceConfig config;
  DeadlineServer http;
  std::string worker_name;
  std::vector<std::thread> workers;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  // Both are hints to look at the database sooner. The state waited for lives there and not under
  // the mutex, and another server process cannot notify us, so the waits on them are timed and a
  // missed notification costs one short interval.
  std::condition_variable queued, verified;
  std::mutex log_mutex;

  // Called from the workers and the connection threads; the mutex lets one line at a time into
  // config.log, which therefore needs no lock of its own.
  void log(const std::string& line) {
    std::lock_guard lock(log_mutex);
    config.log(line);
  }

  // --- The workers ---

  void work(int n) {
    const std::string me = worker_name + "-" + std::to_string(n);
    while (!stopping) {
      std::optional<QueuedRecording> q;
      try {
        q = db.take(me, config.now(), config.lease_s);
        // Housekeeping is left to moments with an empty queue. Decided entries received more than
        // an hour ago are dropped.
        if (!q) db.prune(config.now() - 3600);
      } catch (const SqlError& e) {
        // q is still empty after an error here, so the worker goes on to the wait below and does
        // not hammer a failing database.
        log(std::string("worker: ") + e.what());
      }
      if (!q) {
        std::unique_lock lock(mutex);
        // The timeout is also how a worker finds recordings queued by other processes and those
        // whose lease has run out, for which nobody notifies it.
        queued.wait_for(lock, std::chrono::milliseconds(500));
        continue;
      }
      std::string why;
      // The long step runs with no mutex and no database connection held. The entry is kept by its
      // lease alone, so lease_s has to be longer than a replay may take; otherwise a second worker
      // starts on the same recording.
      auto game = verify_recording(q->recording, font, config.limits, why);
      try {
        if (game)
          db.finish(*q, *game, verified_version());
        else
          db.refuse(q->id, why);
      } catch (const SqlError& e) {
        // The lease runs out and another worker takes it again.
        log(std::string("worker: ") + e.what());
      }
      // Wakes the waiting submissions, whichever entry they wait for; each reads its own outcome
      // again.
      verified.notify_all();
    }
  }

  // --- POST /api/v1/runs ---

  void submit(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader) {
    std::string body;
    bool too_large = false, too_slow = false;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + config.request_time;
    // The receiver gets the body piece by piece, and returning false stops the reading. The
    // assignments inside the negation set the flag and return false at once. A body of exactly
    // max_body bytes passes; one byte more does not, and the piece that crosses the limit is not
    // stored.
    const bool whole = reader([&](const char* data, std::size_t size) {
      if (body.size() + size > config.max_body) return !(too_large = true);
      if (std::chrono::steady_clock::now() > deadline) return !(too_slow = true);
      body.append(data, size);
      return true;
    });
    (void)req;
    if (too_slow || (!whole && std::chrono::steady_clock::now() >= deadline))
      return refuse(res, 408, "the recording came too slowly");
    // The library refuses a body past the limit before it reaches us.
    if (too_large || !whole)
      return refuse(res, 413,
                    "the recording is larger than " + std::to_string(config.max_body) + " bytes");
    if (body.empty()) return refuse(res, 400, "no recording in the request's body");
    // What needs no replay is refused before anything is queued.
    if (std::string why; !read_recording(body, config.limits, why)) return refuse(res, 422, why);
    Sha256 sha;
    sha.add(body);
    // The hash of the body's exact bytes identifies it in both the queue and the runs, so sending
    // a recording again finds its run without another replay.
    const std::string key = sha.hex();
    // A second round is needed when the entry vanishes while we wait. A run verified from these
    // bytes is then found by its hash; after a refusal the recording is queued and judged once
    // more.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (auto known = db.run_by_recording(key)) return answer(res, 200, run_json(*known));
      const std::int64_t queue_id = db.enqueue(body, key, config.now());
      queued.notify_all();
      // Bounds how long the connection's thread is held, on the steady clock so that a change of
      // the system's time does not matter.
      const auto until = std::chrono::steady_clock::now() + config.verify_wait;
      std::optional<QueueOutcome> o;
      for (;;) {
        // The outcome is read before the time is checked, so it is looked at once even with no
        // time to wait. The 50 ms below bound the delay when another process did the work.
        o = db.outcome(queue_id);
        if (!o || o->done || std::chrono::steady_clock::now() >= until) break;
        std::unique_lock lock(mutex);
        verified.wait_for(lock, std::chrono::milliseconds(50));
      }
      if (!o) continue;  // another request for the same bytes took the outcome: look again
      // The entry stays queued and a worker still decides it. The client can send the same bytes
      // again later to get the run or to wait on.
      if (!o->done)
        return answer(res, 202,
                      "{\"status\":\"queued\",\"queue_id\":" + std::to_string(queue_id) + "}");
      // The verdict is already copied into `o`, so the entry can go. Another request waiting for
      // the same bytes then finds nothing and takes its second round.
      db.forget(queue_id);
      if (!o->refusal.empty()) return refuse(res, 422, o->refusal);
      auto run = db.run(o->run_id);
      if (!run) break;
      // 201 for a run this recording added, 200 when the same game was stored before, in which
      // case the run shown may come from another recording.
      return answer(res, o->created ? 201 : 200, run_json(*run));
    }
    refuse(res, 503, "the run could not be stored; try again");
  }

  // --- The tables ---

  // Period and version from the query; false (answered) when they are not ours.
  bool table_query(const httplib::Request& req, httplib::Response& res, std::string& version,
                   std::int64_t& since, std::string& period) {
    period = req.has_param("period") ? req.get_param_value("period") : "all";
    version = req.has_param("version") ? req.get_param_value("version") : verified_version();
    const std::int64_t now = config.now();
    // `since` is the earliest received_at to be listed; 0 takes in the whole table. Weeks and
    // months start where the helpers put them for the current time, not a number of days ago.
    if (period == "all")
      since = 0;
    else if (period == "month")
      since = month_start(now);
    else if (period == "week")
      since = week_start(now);
    else {
      refuse(res, 400, "period is all, month or week");
      return false;
    }
    // Bounds what is passed to the database and echoed in the answer. A shorter version that has
    // no runs is no error and gives an empty table.
    if (version.size() > 64) {
      refuse(res, 400, "no such version");
      return false;
    }
    return true;
  }

  // At most 100 entries, ranked within the period asked for. A bad query has already been answered
  // by table_query(), so nothing may be written after it returns false.
  void scores(const httplib::Request& req, httplib::Response& res) {
    std::string version, period;
    std::int64_t since = 0;
    if (!table_query(req, res, version, since, period)) return;
    std::string json = "{\"period\":" + json_string(period) +
                       ",\"version\":" + json_string(version) + ",\"scores\":[";
    bool first = true;
    for (const StoredRun& r : db.table(version, since, 100)) {
      json += (first ? "" : ",") + run_json(r);
      first = false;
    }
    answer(res, 200, json + "]}");
  }

  // The same list as scores(), as HTML built by hand; text from the query or the database goes
  // through html_escape().
  void page(const httplib::Request& req, httplib::Response& res) {
    std::string version, period;
    std::int64_t since = 0;
    if (!table_query(req, res, version, since, period)) return;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Coilrunner high scores</title></head><body>\n<h1>Coilrunner high scores</h1>\n"
        "<p>Version " +
        html_escape(version) +
        "; every entry is a game this server played again from its recording.</p>\n<p>"
        "<a href=\"/?period=all\">All time</a> | <a href=\"/?period=month\">This month</a> | "
        "<a href=\"/?period=week\">This week</a></p>\n<table>\n<tr><th>Rank</th><th>Initials"
        "</th><th>Score</th><th>Level</th><th>Received</th><th>Keys</th></tr>\n";
    for (const StoredRun& r : db.table(version, since, 100)) {
      const std::string id = std::to_string(r.id);
      html += "<tr><td>" + std::to_string(r.rank) + "</td><td>" + html_escape(r.initials) +
              "</td><td>" + std::to_string(r.score) + "</td><td>" + std::to_string(r.level) +
              "</td><td>" + html_escape(utc_time(r.received_at)) + "</td><td>" +
              (config.web_dir.empty() ? "" : "<a href=\"/play/?run=" + id + "\">watch</a> ") +
              "<a href=\"/api/v1/runs/" + id + "/keys\">recording</a></td></tr>\n";
    }
    html += "</table>\n</body></html>\n";
    res.set_content(html, "text/html; charset=utf-8");
  }

  // --- The web edition, under /play/ ---

  void web(const httplib::Request& req, httplib::Response& res) {
    // The part of the path after "/play/", which is empty for the directory itself. web_file()
    // decides what it names; nothing found becomes a 404.
    auto file = web_file(config.web_dir, req.matches[1].str(), config.max_web_file);
    if (!file) return refuse(res, 404, "no such page");
    // Served as named, and seen again after an upgrade.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(file->body), std::string(file->type));
  }

  // What the page asks its own site: whether it takes the page's finished games.
  void page_config(httplib::Response& res) {
    answer(res, 200, "{\"version\":" + json_string(verified_version()) + ",\"submissions\":true}");
  }

  // The routes match digits only, and 18 of them stay below the 64-bit maximum of about 9.2 *
  // 10^18, so stoll cannot overflow. A longer number names no run and gives the callers' 404.
  static std::optional<std::int64_t> id_of(const httplib::Request& req) {
    const std::string s = req.matches[1];
    if (s.size() > 18) return std::nullopt;
    return std::stoll(s);
  }

  // Sets limits, handlers and routes on the library's server. The constructor calls it, so that
  // they are in place before a connection can be accepted.
  void install() {
    http.set_payload_max_length(config.max_body);
    http.set_read_timeout(config.request_time.count(), 0);
    http.set_write_timeout(config.request_time.count(), 0);
    http.request_time = config.request_time;
    const int pool = config.connections;
    // The library takes ownership of the pool. A connection occupies one thread until it closes,
    // including the time a submission waits for its verdict, so this number is also how many
    // clients are served at once.
    http.new_task_queue = [pool] { return new httplib::ThreadPool(std::size_t(pool)); };
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      log(req.remote_addr + " " + req.method + " " + html_escape(req.path) + " " +
          std::to_string(res.status) + " " + std::to_string(res.body.size()));
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      // An answer written by our own handlers has a body and is kept. What remains are the
      // library's refusals, such as an unknown path, which get their text here.
      if (!res.body.empty()) return;
      const char* why = res.status == 404   ? "no such page"
                        : res.status == 413 ? "the request is too large"
                        : res.status == 405 ? "that method is not served here"
                                            : "the request was refused";
      refuse(res, res.status, why);
    });
    // With a content reader in its signature the handler is called before the body is read, so
    // submit() can stop a large or slow one midway.
    http.Post("/api/v1/runs",
              [this](const httplib::Request& req, httplib::Response& res,
                     const httplib::ContentReader& reader) { submit(req, res, reader); });
    http.Get("/api/v1/scores",
             [this](const httplib::Request& req, httplib::Response& res) { scores(req, res); });
    // The pattern has to match the whole path, so "/api/v1/runs/12/keys" does not end here but at
    // the route below.
    http.Get(R"(/api/v1/runs/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      auto id = id_of(req);
      auto run = id ? db.run(*id) : std::nullopt;
      if (!run) return refuse(res, 404, "no such run");
      answer(res, 200, run_json(*run));
    });
    http.Get(R"(/api/v1/runs/(\d+)/keys)",
             [this](const httplib::Request& req, httplib::Response& res) {
               auto id = id_of(req);
               auto keys = id ? db.recording(*id) : std::nullopt;
               if (!keys) return refuse(res, 404, "no such run");
               res.set_content(*keys, "text/plain; charset=utf-8");
             });
    http.Get("/", [this](const httplib::Request& req, httplib::Response& res) { page(req, res); });
    http.Get("/api/v1/config",
             [this](const httplib::Request&, httplib::Response& res) { page_config(res); });
    if (!config.web_dir.empty()) {
      http.Get("/play", [](const httplib::Request&, httplib::Response& res) {
        // The trailing slash matters to the browser: relative links in the page resolve under
        // /play/ only with it.
        res.set_redirect("/play/", 301);
      });
      http.Get(R"(/play/(.*))",
               [this](const httplib::Request& req, httplib::Response& res) { web(req, res); });
    }
    // Answers without touching the database, so it says that the process is serving; /readyz also
    // needs the database to answer with this server's schema version.
    http.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("ok\n", "text/plain");
    });
    http.Get("/readyz", [this](const httplib::Request&, httplib::Response& res) {
      const bool ready = db.ready();
      res.status = ready ? 200 : 503;
      res.set_content(ready ? "ready\n" : "the database is not ready\n", "text/plain");
    });
    // Exceptions from the handlers, such as an SqlError from the tables, end here. The details go
    // to the log, and the client gets a general 503.
    http.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
          std::string what = "unknown";
          try {
            std::rethrow_exception(ep);
          } catch (const std::exception& e) {
            what = e.what();
          } catch (...) {
          }
          log("error: " + what);
          refuse(res, 503, "the server could not answer; try again");
        });
  }
};

ScoreService::ScoreService(ScoreDb& db, Font font, ServiceConfig config)
    : impl_(std::make_unique<Impl>(db, std::move(font), std::move(config))) {
  impl_->install();
}

// The workers use impl_, and destroying a thread that is still joinable ends the program, so they
// are joined before the members go. A worker in the middle of a replay finishes it first, which
// can make this slow. serve() runs on impl_ too and has to have returned by then.
ScoreService::~ScoreService() {
  stop();
  for (std::thread& t : impl_->workers)
    if (t.joinable()) t.join();
}

// Port 0 lets the system choose a free port; the port really bound is returned, or -1 on failure.
// The backlog is raised here because that needs the bound socket.
int ScoreService::bind(const std::string& host, int port) {
  const int bound = port == 0                              ? impl_->http.bind_to_any_port(host)
                    : impl_->http.bind_to_port(host, port) ? port
                                                           : -1;
  if (bound < 0 || !impl_->http.deepen_backlog()) return -1;
  return bound;
}

// Needs a successful bind() first. The workers start before the first connection is accepted; the
// call then blocks until stop() is called from another thread.
void ScoreService::serve() {
  for (int n = 0; n < impl_->config.workers; ++n)
    impl_->workers.emplace_back([this, n] { impl_->work(n); });
  impl_->http.listen_after_bind();
}

void ScoreService::stop() {
  // Set before the notification, so that a woken worker sees it and leaves its loop. The threads
  // are not joined here but in the destructor, which calls this again.
  impl_->stopping = true;
  impl_->queued.notify_all();
  impl_->http.stop();
}
