// SPDX-License-Identifier: MIT
// The web edition served by the score server under /play/: only the regular files inside its
// folder, with their types; and the table page's links that play each run there.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/score_db.h"
#include "server/service.h"
#include "server/web_files.h"
#include "tests/server/server_support.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A folder of the web edition's files beside a secret it must never give away, with links
// that stay inside and links that lead out.
struct WebSite {
  // The parent of the served folder `site`, so that secret.txt is a real file just outside it and
  // each way out has something to reach.
  fs::path base = temp_path("web-files");
  // What `web_folder` made of `base / "site"`; this is the form that `web_file` and the service
  // are given.
  std::string folder;

  WebSite() {
    // The path is the same for each WebSite in a process, and making the links again would throw
    // if an earlier one's were still there.
    fs::remove_all(base);
    fs::create_directories(base / "site/sub");
    write_text_file(base / "secret.txt", "secret\n");
    write_text_file(base / "site/coilrunner.html", "<!doctype html>page\n");
    write_text_file(base / "site/coilrunner.js", "var x;\n");
    // The length is given because the text starts with a NUL: without it the string would end
    // there and the file would be empty.
    write_text_file(base / "site/coilrunner.wasm", std::string("\0asm", 4));
    write_text_file(base / "site/sub/notes.txt", "notes\n");
    write_text_file(base / "site/.hidden", "hidden\n");
    // Twice the 1000 bytes that the test allows `web_file`, so only its size is against it.
    write_text_file(base / "site/big.bin", std::string(2000, 'b'));
    // A relative link starts from the folder that holds it: this one leads to site/coilrunner.js,
    // the next one to base/secret.txt.
    fs::create_symlink("coilrunner.js", base / "site/alias.js");
    fs::create_symlink("../secret.txt", base / "site/out.txt");
    // A link to a whole folder: up/secret.txt names the secret with no ".." in the path, so a
    // check of the name's spelling alone would let it through.
    fs::create_symlink(base, base / "site/up");
    ::mkfifo((base / "site/pipe").c_str(), 0600);
    std::string error;
    // Comes after the files are written, since `web_folder` refuses a folder that has no
    // coilrunner.html.
    folder = web_folder((base / "site").string(), error);
    EXPECT_FALSE(folder.empty()) << error;
  }
  // `remove_all` deletes links without following them, so `up`, which points back at `base`, makes
  // no loop.
  ~WebSite() { fs::remove_all(base); }
};

// Asks `web_file` directly, with no HTTP between, so the paths arrive exactly as written here:
// "coil%2e.js" is tried with its percent sign, not decoded.
TEST(WebFiles, OnlyPlainNamesOfRegularFilesInsideTheFolder) {
  const WebSite site;
  struct Case {
    const char* path;
    const char* body;  // null: refused
  } cases[] = {
      {"", "<!doctype html>page\n"},
      {"coilrunner.js", "var x;\n"},
      {"sub/notes.txt", "notes\n"},
      {"alias.js", "var x;\n"},  // a link inside the folder
      {"missing.js", nullptr},
      {"sub", nullptr},  // no listing
      {"sub/", nullptr},
      {"../secret.txt", nullptr},
      {"sub/../coilrunner.js", nullptr},
      {"./coilrunner.js", nullptr},
      {"/etc/passwd", nullptr},
      {"sub//notes.txt", nullptr},
      {".hidden", nullptr},
      {"out.txt", nullptr},  // a link out of it
      {"up/secret.txt", nullptr},
      {"pipe", nullptr},  // would block a reader for ever
      {"big.bin", nullptr},
      {"coilrunner.js\\..\\x", nullptr},
      {"coil%2e.js", nullptr},
  };
  for (const Case& c : cases) {
    // The last argument is the size limit: big.bin, at 2000 bytes, is over 1000 and refused, while
    // the small files pass.
    auto file = web_file(site.folder, c.path, 1000);
    if (c.body) {
      ASSERT_TRUE(file) << c.path;
      EXPECT_EQ(file->body, c.body) << c.path;
    } else {
      EXPECT_FALSE(file) << c.path;
    }
  }
  // An empty folder is what `web_folder` returns on a refusal; no name may then be served, not
  // even a plain one.
  EXPECT_FALSE(web_file("", "coilrunner.js", 1000));
}

TEST(WebFiles, ContentTypesAndFolders) {
  // Only the first element spells out std::pair: the list's type is deduced from it, and the bare
  // braces after it follow. The name "wasm" has no dot, so it counts as having no extension and
  // gets the general type.
  for (auto [name, type] : {std::pair{"coilrunner.html", "text/html; charset=utf-8"},
                            {"coilrunner.js", "text/javascript; charset=utf-8"},
                            {"coilrunner.wasm", "application/wasm"},
                            {"x.keys", "text/plain; charset=utf-8"},
                            {"wasm", "application/octet-stream"},
                            {"archive.tar", "application/octet-stream"}})
    EXPECT_EQ(web_content_type(name), type) << name;
  std::string error;
  EXPECT_EQ(web_folder("/nowhere/at/all", error), "");
  EXPECT_NE(error.find("/nowhere/at/all"), std::string::npos) << error;
  // Emptied so that the next check sees a message from its own call and not the one left by the
  // call before.
  error.clear();
  EXPECT_EQ(web_folder("/", error), "");
  EXPECT_FALSE(error.empty());
  const WebSite site;
  EXPECT_EQ(web_folder((site.base / "secret.txt").string(), error), "");
  error.clear();
  // This folder exists but holds only notes.txt, so it is the missing page that gets it refused.
  EXPECT_EQ(web_folder((site.base / "site/sub").string(), error), "");
  EXPECT_NE(error.find("no coilrunner.html"), std::string::npos) << error;
}

// A request sent as written, unchanged by any client's encoding: the status line back.
std::string raw_status(int port, const std::string& target) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(std::uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // If the connection fails the answer stays empty, and the caller's comparison with a status line
  // fails.
  if (::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    // "Connection: close" has the server end the connection after its answer, which is what ends
    // the reading loop below.
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[4096];
    for (ssize_t n; (n = ::recv(sock, buf, sizeof buf, 0)) > 0;) answer.append(buf, std::size_t(n));
  }
  ::close(sock);
  // Without a line end `find` gives npos, and the whole answer comes back.
  return answer.substr(0, answer.find("\r\n"));
}

// The server on SQLite, with the web edition or without.
class WebServer : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = temp_path("web-files.sqlite");
    // SQLite may keep a write-ahead log and its index beside the database, so they go with it.
    // Each test then starts with an empty table, and the first run posted gets id 1.
    for (const char* end : {"", "-wal", "-shm"}) std::remove((path + end).c_str());
    db_ = std::make_unique<ScoreDb>(open_database("sqlite:" + path));
    db_->migrate();
  }
  // Kept apart from SetUp so that a test picks the folder, or "" for no web edition, and can start
  // a second service on the same database.
  void start(const std::string& web_dir) {
    ServiceConfig config;
    config.log = [](const std::string&) {};
    config.web_dir = web_dir;
    service_ = std::make_unique<ServiceOnThread>(*db_, config);
    ASSERT_GT(service_->port(), 0);
  }
  // The service works on `*db_`, so it is stopped while the database still exists.
  void TearDown() override { service_.reset(); }
  // Valid only after `start()`, which makes the service.
  httplib::Client client() { return service_->client(); }

  std::unique_ptr<ScoreDb> db_;
  std::unique_ptr<ServiceOnThread> service_;
};

TEST_F(WebServer, ServesThePageFilesWithTheirTypes) {
  const WebSite site;
  start(site.folder);
  struct Case {
    const char* path;
    int status;
    const char* type;
  } cases[] = {
      {"/play/", 200, "text/html; charset=utf-8"},
      {"/play/?run=12", 200, "text/html; charset=utf-8"},
      {"/play/coilrunner.js", 200, "text/javascript; charset=utf-8"},
      {"/play/coilrunner.wasm", 200, "application/wasm"},
      {"/play/sub/notes.txt", 200, "text/plain; charset=utf-8"},
      {"/play/missing.js", 404, "application/json"},
      {"/play/sub/", 404, "application/json"},
      {"/play/out.txt", 404, "application/json"},
  };
  for (const Case& c : cases) {
    // The query plays no part in choosing the file: "?run=12" gets the page although this database
    // holds no runs.
    auto res = client().Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    }
  }
  // Compared with its length, so the NUL at the front must survive the trip too.
  EXPECT_EQ(client().Get("/play/coilrunner.wasm")->body, std::string("\0asm", 4));
  // Without the final slash a browser would resolve the page's relative names against "/" and not
  // "/play/", hence the redirect.
  auto bare = client().Get("/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 301);
  EXPECT_EQ(bare->get_header_value("Location"), "/play/");
  // The same path answers 200 to a GET, so it is the method that is refused here.
  EXPECT_EQ(client().Post("/play/coilrunner.js", "x", "text/plain")->status, 404);
  // Climbing out, however it is spelt on the wire.
  for (const char* target :
       {"/play/../secret.txt", "/play/%2e%2e/secret.txt", "/play/sub/%2E%2E/%2E%2E/secret.txt",
        "/play/%2e%2e%2fsecret.txt", "/play/up/secret.txt", "/play/..%5csecret.txt",
        "/play/coilrunner.js%00.txt"})
    EXPECT_EQ(raw_status(service_->port(), target).substr(0, 12), "HTTP/1.1 404") << target;
}

// The page's links play each run in the web edition where there is one; without it there is
// no /play/ and no such link, only the recording.
TEST_F(WebServer, TheTablePageLinksEachRunToThePage) {
  const WebSite site;
  start(site.folder);
  // The first run in a fresh database, which is why the links below can be checked with the id 1
  // written out.
  auto posted =
      client().Post("/api/v1/runs", with_initials(finished_played_game(), "WEB"), "text/plain");
  ASSERT_TRUE(posted);
  ASSERT_EQ(posted->status, 201) << posted->body;
  auto page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<a href=\"/play/?run=1\">watch</a> "
                            "<a href=\"/api/v1/runs/1/keys\">recording</a>"),
            std::string::npos)
      << page->body;
  auto config = client().Get("/api/v1/config");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->body, "{\"version\":\"" + verified_version() + "\",\"submissions\":true}\n");
  // Stopped before the next start: the assignment in `start()` alone would build the new service
  // while the old one still ran on the same database.
  service_.reset();

  // The database is kept, so run 1 is still listed: its recording link must stay while the watch
  // link goes.
  start("");
  page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body.find("/play/"), std::string::npos) << page->body;
  EXPECT_NE(page->body.find("<a href=\"/api/v1/runs/1/keys\">recording</a>"), std::string::npos);
  EXPECT_EQ(client().Get("/play/")->status, 404);
}

}  // namespace
