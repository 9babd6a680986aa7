/*
 * Drives the kernel's HTTP queue against a small web server run inside the test, and checks the
 * records, cookies and log lines that come out. A test queues requests under a requester tag, a
 * worker carries them out in turn, and the test polls for that tag's records until the expected
 * number of final ones has come. The server's handlers note what reached them in fields of the
 * fixture, which the tests compare with what was sent. Queue functions act on shared state rather
 * than on an object, so the fixture starts the queue before each test and shuts it down
 * afterwards.
 */
#include "kernel/net/HTTPQueue.h"
#include "platform/http/HttpSession.h"

#include "kernel/diagnostics/KernelReport.h"
#include "support/Fatal.h"
#include "support/LocalHttpServer.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::CLocalHttpServer;
using Clock = std::chrono::steady_clock;

// Two requesters. A record is handed out only for the tag it was requested under, so tests use the
// second tag to show that one requester's records, cancels and purges leave the other's alone.
constexpr int32_t kTag = 201621063;
constexpr int32_t kOtherTag = 6775;
constexpr size_t kLargeSize = 600000;  // two whole 256 KB chunks and a shorter one

// The pattern repeats every 23 bytes, which does not divide the chunk size, so lost or swapped
// chunks would change the text. For example 262144 % 23 is 13, so the second chunk starts with 'n'
// where the first starts with 'a'.
std::string LargeBody() {
  std::string s(kLargeSize, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

// Gives each test a log, a server and a running queue of its own. The helpers below poll, since
// results come from a worker on another thread.
class HTTPQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh folder for each test, so a search of the log cannot meet lines of an earlier one.
    // The path is set before the queue starts, so that the worker's messages go there from the
    // beginning.
    log_ = testsupport::MakeTempDir("httpqueue") + "/error.log";
    KernelSetLogPath(log_.c_str());
    Routes();
    server_.Start();
    HTTPQueueStart();
  }
  void TearDown() override {
    // Released before the shutdown: the /stall and /slow handlers loop or write until they see
    // this, and would otherwise keep their server threads busy after the test is over.
    server_.Release();
    HTTPQueueShutdown(5000);
  }

  // The handlers run on the server's threads and reach the fixture through `this`. Those that
  // record something do so before they set the reply, so a test that has taken the final record
  // can read the field.
  void Routes() {
    httplib::Server& s = server_.Server();
    s.Get("/small", [this](const httplib::Request& req, httplib::Response& res) {
      ++smallHits_;
      res.set_content("small " + req.get_param_value("n"), "text/plain");
    });
    s.Get("/large", [](const httplib::Request&, httplib::Response& res) { res.set_content(LargeBody(), "text/plain"); });
    // 5000 bytes in chunks, with no length announced.
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      // Called again and again with the bytes sent so far: ten pieces go out at offsets 0 to 4500,
      // and the call at 5000 ends the reply.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 5000) {
          sink.done();
          return true;
        }
        std::string piece(500, 'c');
        return sink.write(piece.data(), piece.size());
      });
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    // 8 MB in pieces with pauses: seconds long, so it is surely cancelled while it is read.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // `length` is what remains of the 8 MB, so pieces are 64 KB: 128 of them, with 127 pauses of
      // 15 ms, or at least 1.9 seconds. The first goes out without a pause. Returning false once
      // the server is released breaks the reply off.
      res.set_content_provider(8u << 20, "application/octet-stream",
                               [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::string piece(std::min<size_t>(length, 65536), 'z');
                                 std::this_thread::sleep_for(std::chrono::milliseconds(offset == 0 ? 0 : 15));
                                 return !server_.Released() && sink.write(piece.data(), piece.size());
                               });
    });
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Set before the wait, so a test can tell that the worker is inside this request and not
      // still on its way to it.
      stallReached_ = true;
      while (!server_.Released()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    s.Get("/setcookies", [](const httplib::Request&, httplib::Response& res) {
      // httplib adds a header with each call rather than replacing the one before, so the reply
      // carries two Set-Cookie lines.
      res.set_header("Set-Cookie", "sid=abc123; Path=/");
      res.set_header("Set-Cookie", "lang=ENG");
      res.set_content("ok", "text/plain");
    });
    s.Get("/replacecookie", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=def456");
      // Max-Age=0 tells the client to drop the cookie, while the other line gives sid a new value.
      res.set_header("Set-Cookie", "lang=; Max-Age=0");
      res.set_content("ok", "text/plain");
    });
    s.Get("/echocookie", [](const httplib::Request& req, httplib::Response& res) {
      // The brackets tell a request that came without cookies, "[]", from one that failed and has
      // an empty body.
      res.set_content('[' + req.get_header_value("Cookie") + ']', "text/plain");
    });
    s.Get("/tolocalhost", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://localhost:" + std::to_string(server_.Port()) + "/echocookie");
    });
    s.Post("/post", [this](const httplib::Request& req, httplib::Response& res) {
      postBody_ = req.body;
      postCookie_ = req.get_header_value("Cookie");
      postQuery_ = req.get_param_value("password");
      res.set_content("received " + std::to_string(req.body.size()), "text/plain");
    });
  }

  // Takes records of `tag` until `finals` final records have come, or about `ms` have passed.
  std::vector<HTTPResult> TakeUntilFinals(int32_t tag, int finals, int ms = 20000) {
    std::vector<HTTPResult> taken;
    int seen = 0;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    // Progress records are collected too but do not count towards `finals`. On a time-out the list
    // is shorter than expected, which is why callers check its size before they index it.
    while (seen < finals && Clock::now() < end) {
      HTTPResult r;
      if (HTTPGetResult(tag, r)) {
        if (!r.IsProgress()) ++seen;
        taken.push_back(std::move(r));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return taken;
  }

  // Progress records taken on the way are dropped. When nothing came at all the test is marked as
  // failed and an empty result returned, so the caller can go on.
  HTTPResult TakeFinal(int32_t tag) {
    std::vector<HTTPResult> taken = TakeUntilFinals(tag, 1);
    EXPECT_FALSE(taken.empty()) << "no result for tag " << tag;
    return taken.empty() ? HTTPResult{} : std::move(taken.back());
  }

  // Takes the next final record of kTag whatever its id, so no other request of that tag may be
  // outstanding when this is called.
  std::string Get(const std::string& path) {
    HTTPSendURLWithCommand(kTag, server_.Url(path).c_str(), 0x100, 0, 0);
    return TakeFinal(kTag).body;
  }

  std::string Log() const { return testsupport::ReadFileBytes(log_); }

  // Handlers write the fields below from the server's threads. The counter and the flag are atomic
  // because tests read them while requests may still be running.
  CLocalHttpServer server_;
  std::string log_;
  std::atomic<int> smallHits_{0};
  std::atomic<bool> stallReached_{false};
  std::string postBody_, postCookie_, postQuery_;
};

// A plain TEST without the fixture, so no queue has been started: each call has to return quietly,
// the shutdown included.
TEST(HTTPQueueNoQueueTest, FunctionsDoNothingWithoutAQueue) {
  HTTPResult r;
  HTTPSendURLWithCommand(kTag, "http://127.0.0.1/", 1, 0, 0);
  HTTPPostData("x", 1, kTag, "127.0.0.1", "/", 1, 0);
  HTTPCancel(kTag, 1);
  HTTPPurgeTag(kTag);
  EXPECT_FALSE(HTTPGetResult(kTag, r));
  EXPECT_FALSE(HTTPHasSession());
  EXPECT_FALSE(HTTPIsConnected());
  HTTPQueueShutdown(1000);
}

TEST_F(HTTPQueueTest, ResultsOfATagComeInOrderWithProgressBeforeTheFinalRecord) {
  HTTPSendURLWithCommand(kTag, server_.Url("/large").c_str(), 0x101, 77, HTTP_OPTION_PROGRESS);
  HTTPSendURLWithCommand(kOtherTag, server_.Url("/small?n=other").c_str(), 0x65, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=2").c_str(), 0x102, 78, HTTP_OPTION_PROGRESS);

  std::vector<HTTPResult> taken = TakeUntilFinals(kTag, 2);
  // Three progress records and a final one for /large, then one and one for /small. The other
  // tag's request was queued between them but does not show up here.
  ASSERT_EQ(taken.size(), 6u);
  // A progress record's length is the running total, not the size of the last chunk: 262144,
  // 524288, then 600000. The body comes with the final record alone.
  const uint32_t expectedLengths[] = {HTTP_CHUNK_SIZE, 2 * HTTP_CHUNK_SIZE, kLargeSize};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(taken[i].IsProgress());
    EXPECT_EQ(taken[i].requestId, 0x101u | HTTP_PROGRESS_ID);
    EXPECT_EQ(taken[i].length, expectedLengths[i]);
    EXPECT_EQ(taken[i].expectedLength, kLargeSize);
    EXPECT_EQ(taken[i].callerValue, 77u);
    EXPECT_TRUE(taken[i].body.empty());
  }
  EXPECT_EQ(taken[3].requestId, 0x101u);
  EXPECT_EQ(taken[3].status, 200);
  EXPECT_EQ(taken[3].length, kLargeSize);
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two texts of 600000 characters.
  EXPECT_TRUE(taken[3].body == LargeBody());
  EXPECT_EQ(taken[3].callerValue, 77u);
  // A body shorter than one chunk still makes one progress record.
  EXPECT_TRUE(taken[4].IsProgress());
  EXPECT_EQ(taken[4].length, 7u);
  EXPECT_EQ(taken[5].requestId, 0x102u);
  EXPECT_EQ(taken[5].body, "small 2");
  EXPECT_TRUE(taken[5].Succeeded());
  HTTPResult none;
  EXPECT_FALSE(HTTPGetResult(kTag, none));

  HTTPResult other = TakeFinal(kOtherTag);
  EXPECT_EQ(other.body, "small other");
  EXPECT_TRUE(HTTPHasSession());
}

TEST_F(HTTPQueueTest, FailuresAndErrorPagesGiveFinalRecords) {
  // Nothing listens on this port, so the connection itself fails. Status 0 stands for having had
  // no HTTP reply, unlike the 404 below.
  std::string closed = "http://127.0.0.1:" + std::to_string(testsupport::ClosedLocalPort()) + "/x";
  HTTPSendURLWithCommand(kTag, closed.c_str(), 1, 0, HTTP_OPTION_PROGRESS);
  HTTPSendURLWithCommand(kTag, server_.Url("/missing").c_str(), 2, 0, 0);
  HTTPSendURLWithCommand(kTag, "file:///etc/passwd", 3, 0, 0);

  std::vector<HTTPResult> taken = TakeUntilFinals(kTag, 3);
  ASSERT_EQ(taken.size(), 3u);  // nothing arrived, so no progress either
  EXPECT_EQ(taken[0].requestId, 1u);
  EXPECT_TRUE(taken[0].body.empty());
  EXPECT_EQ(taken[0].length, 0u);
  EXPECT_EQ(taken[0].status, 0);
  EXPECT_FALSE(taken[0].Succeeded());
  // A reply that is not 2xx is a failure, with its body kept.
  EXPECT_EQ(taken[1].IsProgress(), false);
  EXPECT_EQ(taken[1].requestId, 2u);
  EXPECT_EQ(taken[1].status, 404);
  EXPECT_EQ(taken[1].body, "no such page");
  EXPECT_FALSE(taken[1].Succeeded());
  // Only http and https: a local file is never read.
  EXPECT_EQ(taken[2].requestId, 3u);
  EXPECT_TRUE(taken[2].body.empty());
}

TEST_F(HTTPQueueTest, RequestsWithoutARequesterLeaveNoRecord) {
  HTTPSendURLWithCommand(HTTP_NO_REQUESTER, server_.Url("/small?n=metrics").c_str(), 1, 0, HTTP_OPTION_PROGRESS);
  HTTPPostData("m", 1, HTTP_NO_REQUESTER, server_.HostAndPort().c_str(), "/post", 0xFFFFFFFF, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=after").c_str(), 2, 0, 0);
  // Requests run in the order they were queued, so once this last one is answered the two without
  // a requester have been carried out as well. That makes the counts below final: "metrics" and
  // "after" are the two hits.
  EXPECT_EQ(TakeFinal(kTag).body, "small after");
  EXPECT_EQ(smallHits_.load(), 2);
  EXPECT_EQ(postBody_, "m");
  HTTPResult r;
  EXPECT_FALSE(HTTPGetResult(HTTP_NO_REQUESTER, r));
}

TEST_F(HTTPQueueTest, KeepHeadersGivesTheReplyHeaderLines) {
  HTTPSendURLKeepHeaders(kTag, server_.Url("/setcookies").c_str(), 1, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/setcookies").c_str(), 2, 0, 0);
  HTTPResult kept = TakeFinal(kTag);
  // The header lines are separated by NUL characters and closed by two of them. The lengths are
  // passed to std::string because a literal alone would end at its first NUL; the one in the next
  // check would become empty and be found anywhere.
  EXPECT_EQ(kept.headers.rfind(std::string("HTTP/1.1 200 OK\0", 16), 0), 0u);
  EXPECT_NE(kept.headers.find(std::string("\0Set-Cookie: lang=ENG\0", 22)), std::string::npos);
  EXPECT_EQ(kept.headers.substr(kept.headers.size() - 2), std::string("\0\0", 2));
  EXPECT_TRUE(TakeFinal(kTag).headers.empty());
}

TEST_F(HTTPQueueTest, CookiesGoBackToTheirHostOnlyAndSurviveARestart) {
  EXPECT_EQ(Get("/setcookies"), "ok");
  EXPECT_EQ(Get("/echocookie"), "[sid=abc123; lang=ENG]");

  // A post carries the same cookies as a get.
  HTTPPostData("body", 4, kTag, server_.HostAndPort().c_str(), "/post", 1, 0);
  TakeFinal(kTag);
  EXPECT_EQ(postCookie_, "sid=abc123; lang=ENG");

  EXPECT_EQ(Get("/replacecookie"), "ok");
  // The new sid has taken the old one's place and lang is gone.
  EXPECT_EQ(Get("/echocookie"), "[sid=def456]");
  // The same server under another host name, directly or through a redirect, gets none.
  std::string elsewhere = "http://localhost:" + std::to_string(server_.Port()) + "/echocookie";
  HTTPSendURLWithCommand(kTag, elsewhere.c_str(), 3, 0, 0);
  EXPECT_EQ(TakeFinal(kTag).body, "[]");
  // The first request goes to the host that owns the cookies, and the redirect leads to the other
  // name: the cookies must not be carried along.
  EXPECT_EQ(Get("/tolocalhost"), "[]");

  // The cookies are kept outside the running queue, so a new one still sends them. TearDown shuts
  // down this second queue.
  HTTPQueueShutdown(5000);
  HTTPQueueStart();
  EXPECT_EQ(Get("/echocookie"), "[sid=def456]");
}

TEST_F(HTTPQueueTest, PostSendsTheDataAndLogsNoSecrets) {
  // The length is given because the data holds a NUL as its second byte. 6 + 1500 bytes make the
  // 1506 of the reply, and the data must arrive whole.
  std::string data("\x01\x00turn", 6);
  data += std::string(1500, 'q');
  // The host is given with its scheme here and without it in other posts; both forms are accepted.
  std::string host = "http://" + server_.HostAndPort();
  HTTPPostData(data.data(), static_cast<uint32_t>(data.size()), kOtherTag, host.c_str(),
               "/post?login=me&password=hunter2", 0x83, 9);
  HTTPResult r = TakeFinal(kOtherTag);
  EXPECT_EQ(postBody_, data);
  // The query is sent to the server in full, though the log checks below expect it to be left out
  // there.
  EXPECT_EQ(postQuery_, "hunter2");
  EXPECT_EQ(r.requestId, 0x83u);
  EXPECT_EQ(r.callerValue, 9u);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "received 1506");
  EXPECT_EQ(r.length, r.body.size());

  // One host that refuses the connection and one with a scheme that is not served: both still end
  // in a final record, so a requester is not left waiting.
  std::string closedHost = "127.0.0.1:" + std::to_string(testsupport::ClosedLocalPort());
  HTTPPostData("x", 1, kOtherTag, closedHost.c_str(), "/post?password=hunter2", 0x84, 0);
  HTTPPostData("x", 1, kOtherTag, "ftp://example.org", "/post", 0x85, 0);
  std::vector<HTTPResult> failed = TakeUntilFinals(kOtherTag, 2);
  ASSERT_EQ(failed.size(), 2u);
  for (const HTTPResult& f : failed) {
    EXPECT_TRUE(f.body.empty());
    EXPECT_EQ(f.status, 0);
  }

  std::string log = Log();
  // The reply is logged by id, status and size: "received 1506" is 13 characters. The warnings
  // give host and path but stop before the query.
  EXPECT_NE(log.find("HTTP reply to request 0x83: status 200, 13 bytes\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARNING: Failed InternetConnect for:\n" + closedHost + "//post\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARNING: Failed InternetConnect for:\nftp://example.org//post\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
  EXPECT_EQ(log.find("received 1506"), std::string::npos);
}

TEST_F(HTTPQueueTest, TooLongTextsAndIdsAreRefused) {
  std::string base = server_.Url("/small?n=");
  // Pads the query to exactly 1023 characters, the longest URL taken. The reply repeats the
  // sevens, which shows that none were cut off.
  std::string url1023 = base + std::string(1023 - base.size(), '7');
  ASSERT_EQ(url1023.size(), 1023u);
  // The largest id allowed: 24 bits, all set. One more, 0x1000000, reaches into the top 8 bits and
  // is refused below.
  HTTPSendURLWithCommand(kTag, url1023.c_str(), 0xFFFFFF, 0, 0);
  HTTPResult r = TakeFinal(kTag);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "small " + std::string(1023 - base.size(), '7'));

  std::string url1024 = url1023 + "7";
  EXPECT_FATAL(HTTPSendURLWithCommand(kTag, url1024.c_str(), 1, 0, 0),
               "Trying to send a URL which is too long:\n" + server_.Url("/small"));
  // The heading of the report takes 40 characters, so of this path's 1024 the first 983 fit into
  // the 1023 that are kept.
  std::string path1024(1024, 'p');
  path1024[0] = '/';
  // The report is cut at 1023 bytes, as every report is.
  EXPECT_FATAL(HTTPPostData("x", 1, kTag, "127.0.0.1", path1024.c_str(), 1, 0),
               ("Trying to send a URL which is too long:\n" + path1024).substr(0, KERNEL_REPORT_BUFFER - 1));
  EXPECT_FATAL(HTTPSendURLKeepHeaders(kTag, server_.Url("/small").c_str(), 0x1000000, 0, 0),
               "!( command & 0xff000000) && \"Cannot use the top 8 bits of the command value\"");

  // A host that long is refused with a warning and still answered, in its turn.
  std::string longHost(1024, 'h');
  HTTPPostData("x", 1, kTag, longHost.c_str(), "/post", 0xA1, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=next").c_str(), 0xA2, 0, 0);
  std::vector<HTTPResult> taken = TakeUntilFinals(kTag, 2);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].requestId, 0xA1u);
  EXPECT_TRUE(taken[0].body.empty());
  EXPECT_EQ(taken[0].status, 0);
  EXPECT_EQ(taken[1].body, "small next");
  EXPECT_NE(Log().find("WARNING: Trying to post to a host name which is too long:\nhhhh"), std::string::npos);
  // None of the refused posts reached the server.
  EXPECT_TRUE(postBody_.empty());
}

TEST_F(HTTPQueueTest, CancelStopsTheDownloadBeingReadOnly) {
  // Cancelling a request that is still waiting changes nothing.
  HTTPSendURLWithCommand(kTag, server_.Url("/large").c_str(), 0x100, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=w").c_str(), 0x102, 0, 0);
  HTTPCancel(kTag, 0x102);
  std::vector<HTTPResult> both = TakeUntilFinals(kTag, 2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].body, "small w");

  // Cancelling the download being read ends it with no final record; the next one runs.
  HTTPSendURLWithCommand(kTag, server_.Url("/slow").c_str(), 0x101, 0, HTTP_OPTION_PROGRESS);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=after").c_str(), 0x102, 0, 0);
  HTTPResult first;
  auto end = Clock::now() + std::chrono::seconds(20);
  while (!HTTPGetResult(kTag, first) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // A progress record proves that /slow is being read. Without this wait the cancel could come
  // while the request is still queued, where it has no effect.
  ASSERT_TRUE(first.IsProgress());
  HTTPCancel(kTag, 0x101);
  std::vector<HTTPResult> rest = TakeUntilFinals(kTag, 1);
  ASSERT_FALSE(rest.empty());
  // Progress records already queued may still be handed out after the cancel. A final record of
  // /slow would have ended the taking early, and the id check on the last record would then fail.
  for (size_t i = 0; i + 1 < rest.size(); ++i) EXPECT_EQ(rest[i].requestId, 0x101u | HTTP_PROGRESS_ID);
  EXPECT_EQ(rest.back().requestId, 0x102u);
  EXPECT_EQ(rest.back().body, "small after");
}

TEST_F(HTTPQueueTest, CancelRequestForgetsTheRequestWaitingRunningOrDone) {
  // Running and waiting: the running one stops, its progress records go, the waiting one never
  // runs; another id of the same tag is not touched.
  HTTPSendURLWithCommand(kTag, server_.Url("/slow").c_str(), 0x101, 0, HTTP_OPTION_PROGRESS);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=waiting").c_str(), 0x101, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=other").c_str(), 0x103, 0, 0);
  auto end = Clock::now() + std::chrono::seconds(20);
  HTTPResult peek;
  while (!HTTPGetResult(kTag, peek) && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(peek.IsProgress());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // more records wait untaken
  HTTPCancelRequest(kTag, 0x101);
  std::vector<HTTPResult> rest = TakeUntilFinals(kTag, 1);
  // Exactly one record: unlike HTTPCancel, this call also removes the progress records not yet
  // taken and the second request queued under the same id.
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].requestId, 0x103u);
  EXPECT_EQ(rest[0].body, "small other");
  // Only "other" was asked for; the waiting request did not reach the server.
  EXPECT_EQ(smallHits_.load(), 1);

  // Done but not taken: the result is dropped.
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=done").c_str(), 0x104, 0, 0);
  HTTPSendURLWithCommand(kOtherTag, server_.Url("/small?n=after").c_str(), 0x65, 0, 0);
  // The other tag's request was queued later, so its answer shows that 0x104 is done and its
  // result is lying untaken.
  ASSERT_EQ(TakeFinal(kOtherTag).body, "small after");
  HTTPCancelRequest(kTag, 0x104);
  HTTPResult none;
  EXPECT_FALSE(HTTPGetResult(kTag, none));
}

TEST_F(HTTPQueueTest, PurgeTagClearsOneRequesterOnly) {
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=1").c_str(), 1, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/stall").c_str(), 2, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=3").c_str(), 3, 0, 0);
  HTTPSendURLWithCommand(kOtherTag, server_.Url("/small?n=other").c_str(), 4, 0, 0);
  // With the worker held in request 2, request 1 is already done and 3 is still waiting, so the
  // purge meets all three states at once.
  ASSERT_TRUE(CLocalHttpServer::WaitFor(stallReached_));

  HTTPPurgeTag(kTag);  // drops the untaken result of 1, stops 2, drops 3
  EXPECT_EQ(TakeFinal(kOtherTag).body, "small other");
  HTTPResult r;
  EXPECT_FALSE(HTTPGetResult(kTag, r));
  // The hits are n=1 and n=other; n=3 was dropped before it was sent.
  EXPECT_EQ(smallHits_.load(), 2);

  // The purge does not shut the tag out: new requests under it are answered.
  EXPECT_EQ(Get("/small?n=fresh"), "small fresh");
}

TEST_F(HTTPQueueTest, AReplyOverItsLimitFailsWithAStatusOfItsOwn) {
  // A request keeps the limit that was in force when it was queued. The calls here do not wait for
  // replies, so the later changes must not reach requests 1 to 3.
  HTTPSetReplyLimit(4999);
  // Announced too long, and too long without an announcement.
  HTTPSendURLWithCommand(kTag, server_.Url("/large").c_str(), 1, 0, 0);
  HTTPSendURLWithCommand(kTag, server_.Url("/chunked").c_str(), 2, 0, HTTP_OPTION_PROGRESS);
  HTTPSendURLWithCommand(kTag, server_.Url("/small?n=1").c_str(), 3, 0, 0);
  HTTPSetReplyLimit(5000);
  // The reply is exactly 5000 bytes, so the limit itself is still allowed; under 4999 the same
  // page is one byte too long.
  HTTPSendURLWithCommand(kTag, server_.Url("/chunked").c_str(), 4, 0, 0);
  HTTPSetReplyLimit(HTTP_DEFAULT_MAX_BODY);
  std::vector<HTTPResult> finals;
  // Request 2 asked for progress, so its progress records are filtered out before the finals are
  // matched by position.
  for (const HTTPResult& r : TakeUntilFinals(kTag, 4))
    if (!r.IsProgress()) finals.push_back(r);
  ASSERT_EQ(finals.size(), 4u);
  for (int i : {0, 1}) {
    EXPECT_EQ(finals[i].status, HTTP_STATUS_REPLY_TOO_LARGE) << i;
    EXPECT_FALSE(finals[i].Succeeded());
    EXPECT_EQ(finals[i].body, "") << i;
  }
  // A short reply under the same low limit, queued after two refused ones, is not affected by
  // them.
  EXPECT_EQ(finals[2].body, "small 1");
  EXPECT_EQ(finals[3].body, std::string(5000, 'c'));
  EXPECT_NE(Log().find("/large is longer than 4999 bytes; it is refused"), std::string::npos) << Log();
}

TEST_F(HTTPQueueTest, ShutdownWhileTheServerStallsKeepsItsTimeOutAndRestartWorks) {
  HTTPSendURLWithCommand(kTag, server_.Url("/stall").c_str(), 1, 0, 0);
  ASSERT_TRUE(CLocalHttpServer::WaitFor(stallReached_));
  // The stalled transfer is abandoned: the worker ends within the time-out, which the log
  // would otherwise say.
  HTTPQueueShutdown(1000);
  EXPECT_EQ(Log().find("did not stop within 1000 ms"), std::string::npos) << Log();
  // The session goes away with the queue, and the restart below has to make a new one.
  EXPECT_FALSE(HTTPHasSession());

  HTTPQueueStart();
  EXPECT_EQ(Get("/small?n=again"), "small again");

  // With no time at all the worker cannot be waited for: it is left to end on its own,
  // and the next queue does not notice it.
  stallReached_ = false;
  // The flag was cleared above because the first stall had set it. Otherwise the wait would return
  // at once, and the shutdown might find the worker not yet in the stalled request.
  HTTPSendURLWithCommand(kTag, server_.Url("/stall").c_str(), 2, 0, 0);
  ASSERT_TRUE(CLocalHttpServer::WaitFor(stallReached_));
  HTTPQueueShutdown(0);
  EXPECT_NE(Log().find("WARNING: The HTTP worker did not stop within 0 ms"), std::string::npos);
  HTTPQueueStart();
  // The new queue works while the old worker may still be ending. Had an abandoned request left a
  // final record here, Get would have returned that one's body instead.
  EXPECT_EQ(Get("/small?n=third"), "small third");
  HTTPResult r;
  EXPECT_FALSE(HTTPGetResult(kTag, r));
}

}  // namespace
