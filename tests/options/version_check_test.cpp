/*
 * Tests the check for a newer program version. conv_version reads a version text into a number,
 * and answer_is_newer compares a server answer with the running version. check_version fetches
 * that answer over HTTP from a local test server, and ask_version adds the case of a missing HTTP
 * library. Every failure, whether a bad text, an error status, a cut transfer, a timeout or a
 * refused connection, comes out as no newer version.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "options/version_check.h"
#include "state/product.h"
#include "support/local_http_server.h"

namespace brenvale {
namespace {

using testing::LocalHttpServer;
using testing::ok_reply;

// An optional VER. prefix in any case, then one digit, one more character and three digits give
// digit × 1000 + the three, so 2.001 gives 2001. The character between is not checked, so 2x001
// also gives 2001. Two digits in front, fewer than three after, non-digits or another prefix give
// -1, while digits past the third are ignored.
TEST(ConvVersion, ReadsDigitDotThreeDigits) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"2.001", 2001},    {"VER. 2.002", 2002}, {"VER.   1.999  ", 1999}, {"ver. 0.000", 0},
      {"2.005", 2005},    {"VER. 10.001", -1},  {"VER. 2.0", -1},         {"", -1},
      {"VER.", -1},       {"VER. 2x001", 2001}, {"VER. a.bcd", -1},       {"VER. $.abc", -1},
      {"VER. 2.00a", -1}, {"A B 2.001", -1},    {"VER. 2.0015", 2001},
  };
  for (const auto& c : cases) EXPECT_EQ(conv_version(c.text), c.expected) << '"' << c.text << '"';
}

// The cases assume a running version that reads as 2001: only higher answers are newer, and blanks
// and line breaks around the answer are ignored.
TEST(AnswerIsNewer, ComparesWithTheRunningVersion) {
  const struct {
    const char* answer;
    bool newer;
  } cases[] = {
      {"VER. 2.002", true},
      {"VER. 2.001", false},
      {"VER. 1.999", false},
      {"VER. 0.000", false},
      {"  ver. 0.000 \r\n", false},
      {"", false},
      {" \r\n", false},
      {"VER. 10.001", false},
      {"2.005", true},
      {"\r\nVER. 3.000\r\n", true},
      {"ver. 2.100", true},
      {"VER. garbage", false},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_is_newer(c.answer, kVersion), c.newer) << '"' << c.answer << '"';
}

// When the running version itself cannot be read, no answer counts as newer.
TEST(AnswerIsNewer, AnInvalidRunningVersionNeverReportsNewer) { EXPECT_FALSE(answer_is_newer("VER. 9.999", "10.001")); }

TEST(VersionRequest, AsksForTheProductOnTheGivenServer) {
  EXPECT_EQ(version_request_url("http://127.0.0.1:8080"),
            "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=Talvik");
}

// Only a 200 reply counts; its body is then judged as answer_is_newer judges it, and a body
// shorter than its Content-Length is a failure.
TEST(CheckVersion, AnswersOfALocalServer) {
  const struct {
    std::string reply;
    bool newer;
  } cases[] = {
      {ok_reply("VER. 2.002"), true},
      {ok_reply("VER. 2.001"), false},
      {ok_reply("VER. 1.999"), false},
      {ok_reply("  ver. 0.000  "), false},
      {ok_reply(""), false},
      {ok_reply("VER. 10.001"), false},
      {ok_reply("2.005"), true},
      // An error page that happens to carry a newer version is still an error.
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 10\r\n\r\nVER. 9.000", false},
      {"HTTP/1.0 500 Internal Server Error\r\n\r\nVER. 9.000", false},
      {"HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\nVER. 9.000", false},
      // Without a length the body ends with the connection.
      {"HTTP/1.0 200 OK\r\n\r\nVER. 2.002", true},
      // A transfer cut short of its announced length is a failure.
      {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nVER. 2.002", false},
      {"garbage", false},
  };
  for (const auto& c : cases) {
    LocalHttpServer server(c.reply);
    EXPECT_EQ(check_version(server.url()), c.newer) << c.reply;
  }
}

// The request line uses HTTP/1.0 with the fixed path and query, an Accept header is sent, and no
// cookie is.
TEST(CheckVersion, SendsTheFixedRequest) {
  LocalHttpServer server(ok_reply("VER. 2.001"));
  ASSERT_FALSE(check_version(server.url()));
  const std::string request = server.last_request();
  EXPECT_EQ(request.rfind("GET /home/download/GetversionSW.asp?nomesw=Talvik HTTP/1.0\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
            std::string::npos)
      << request;
  EXPECT_EQ(request.find("Cookie"), std::string::npos) << request;
}

TEST(CheckVersion, RefusedConnectionIsNoNewerVersion) { EXPECT_FALSE(check_version(LocalHttpServer::refused_url())); }

// The total time limit bounds the wait on a server that accepts the connection but never replies.
TEST(CheckVersion, AServerThatNeverAnswersTimesOutAsNoNewerVersion) {
  LocalHttpServer server("", LocalHttpServer::Mode::NeverAnswer);
  HttpRequestLimits limits;
  limits.total_time = std::chrono::milliseconds(300);
  EXPECT_FALSE(check_version(server.url(), limits));
}

// The default body limit refuses a reply of about 10010 bytes; raising max_body_bytes to 20000
// lets the same reply through as newer.
TEST(CheckVersion, AnOverLongAnswerIsRefused) {
  LocalHttpServer server(ok_reply("VER. 2.002" + std::string(10000, ' ')));
  EXPECT_FALSE(check_version(server.url()));
  HttpRequestLimits roomy;
  roomy.max_body_bytes = 20000;
  EXPECT_TRUE(check_version(server.url(), roomy));
}

// The manual check tells a missing libcurl.so.4 apart, and then asks no server at all.
TEST(AskVersion, AMissingHttpLibraryIsItsOwnAnswer) {
  struct Case {
    bool http_library;
    const char* offered;
    VersionAnswer expected;
  };
  const Case cases[] = {
      {true, "VER. 2.002", VersionAnswer::kNewer},
      {true, "VER. 2.001", VersionAnswer::kNotNewer},
      {false, "VER. 2.002", VersionAnswer::kNoHttpLibrary},
      {false, "VER. 2.001", VersionAnswer::kNoHttpLibrary},
  };
  // Without the library, no request reaches the server, as the empty last request shows.
  for (const Case& c : cases) {
    LocalHttpServer server(ok_reply(c.offered));
    EXPECT_EQ(ask_version(c.http_library, server.url()), c.expected) << c.offered << ' ' << c.http_library;
    EXPECT_EQ(server.last_request().empty(), !c.http_library) << c.offered;
  }
  // With the library, a refused connection is simply not newer.
  EXPECT_EQ(ask_version(true, LocalHttpServer::refused_url()), VersionAnswer::kNotNewer);
}

// The test machine has libcurl; without it every version check above would fail.
TEST(AskVersion, TheHttpLibraryOpensHere) { EXPECT_TRUE(http_library_opens()); }

// A file URL is refused outright and gives no value.
TEST(CheckVersion, OnlyWebSchemesAreAsked) { EXPECT_FALSE(http_get("file:///etc/hostname").has_value()); }

}  // namespace
}  // namespace brenvale
