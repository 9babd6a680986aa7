/*
 * Checks the cookie jar, the URL helpers and the HTTP session, from pure string handling up to
 * real transfers. The jar and URL tests need no network, and the jar takes the current time as an
 * argument, so expiry is tested without waiting. The session tests run transfers against servers
 * inside the test process: handlers are registered, the server is started, and Perform passes the
 * reply to a sink. Handlers note what they received in local variables, which the test reads once
 * the transfer has ended. The session and its test share one jar, so stored cookies can be
 * inspected directly.
 */
#include "platform/http/HttpCookieJar.h"
#include "platform/http/HttpSession.h"
#include "platform/http/HttpUrl.h"

#include "support/LocalHttpServer.h"
#include "support/TestPaths.h"
#include "support/NumberedName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CLocalHttpServer;

// Collects a reply; can be told to abort once it has seen `abortAfter` bytes or at once.
class CCollectSink : public IHttpTransferSink {
 public:
  void OnResponse(uint64_t expected) override { expectedLength = expected; }
  // Appends, because a body may arrive in several pieces. It accepts each piece, so a test stops a
  // transfer through ShouldAbort alone.
  bool OnBody(const char* data, size_t size) override {
    body.append(data, size);
    return true;
  }
  // Counts the calls so that a test can prove the session asked at all.
  bool ShouldAbort() override {
    ++polls;
    return abort.load();
  }
  std::string body;
  uint64_t expectedLength = 0;
  // Atomic because another thread sets it while Perform is running. The other members are read by
  // the tests after Perform has returned.
  std::atomic<bool> abort{false};
  int polls = 0;
};

TEST(HttpCookieJarTest, KeepsOneCookiePerNameAndHonoursExpiry) {
  // A fixed time between the 1970 and 2100 dates in the table, used both for storing and for
  // reading. A Max-Age of 60 has therefore not run out yet.
  const int64_t now = 1700000000;
  struct Case {
    const char* setCookies[3];
    const char* expected;  // Cookie header afterwards, over plain HTTP
  } cases[] = {
      {{"a=1", "b=2", nullptr}, "a=1; b=2"},
      {{"a=1", "b=2", "a=3"}, "a=3; b=2"},                            // replaced by name, order kept
      {{"a=1; Path=/; HttpOnly", "b=2; Max-Age=0", nullptr}, "a=1"},  // Max-Age 0 removes at once
      {{"a=1", "a=gone; Expires=Thu, 01 Jan 1970 00:00:01 GMT", nullptr}, ""},
      {{"a=1; Max-Age=60", "b=2; Expires=Wed, 01 Jan 2100 00:00:00 GMT", nullptr}, "a=1; b=2"},
      {{"novalue", "=empty", "c=1; Secure"}, ""},  // malformed ignored; secure not over HTTP
      {{"sid=abc; Domain=example.org", nullptr, nullptr}, "sid=abc"},  // Domain cannot widen
      {{"x=1\x01", "y=2; Max-Age=junk", nullptr}, "y=2"},  // control characters refused
  };
  for (const Case& c : cases) {
    CHttpCookieJar jar;
    for (const char* s : c.setCookies) {
      // Null entries only pad the shorter rows. Storing under "Host.Example" and reading under
      // "host.example" shows that host names are matched without regard to case.
      if (s) jar.Store("Host.Example", s, now);
    }
    EXPECT_EQ(jar.HeaderFor("host.example", false, now), c.expected) << c.setCookies[0];
    // Holds for each row, including the one whose Domain attribute names a wider domain.
    EXPECT_EQ(jar.HeaderFor("other.example", false, now), "");
  }
}

TEST(HttpCookieJarTest, AHostKeepsFiftyCookiesOfAtMost4096Bytes) {
  CHttpCookieJar jar;
  // The limit counts name and value together but not the equals sign: 3 + 4093 = 4096, which is
  // just allowed.
  const std::string big(4096 - 3, 'v');   // with a three-letter name: 4096 bytes
  // Sixty names c00, c10 .. c90, c01 .. c95, in that order.
  for (int i = 0; i < 60; ++i) {
    // The tens of i go last: i = 1 gives c10, i = 10 gives c01 and i = 59 gives c95. Insertion
    // order thus differs from alphabetical order, and sorting by name could not pass for keeping
    // order.
    std::string cookie = NumberedName("c", i % 10);
    cookie += std::to_string(i / 10) + "=" + big;
    jar.Store("greedy.example", cookie, 5);
  }
  std::vector<HttpCookie> kept = jar.CookiesOf("greedy.example", 5);
  // Sixty cookies against a limit of fifty push out i = 0 to 9, which are c00 to c90. The first
  // one left is i = 10, c01. The assertion also protects the calls to front and back.
  ASSERT_EQ(kept.size(), HTTP_COOKIES_PER_HOST);
  EXPECT_EQ(kept.front().name, "c01") << "the oldest ten made room";
  EXPECT_EQ(kept.back().name, "c95");
  EXPECT_EQ(kept.back().value, big);
  // One byte over is ignored; a replaced cookie keeps its place; other hosts are not touched.
  jar.Store("greedy.example", "c01=" + big + "w", 5);
  jar.Store("greedy.example", "c02=x", 5);
  kept = jar.CookiesOf("greedy.example", 5);
  ASSERT_EQ(kept.size(), HTTP_COOKIES_PER_HOST);
  EXPECT_EQ(kept[0].value, big);
  // c01 to c91 take places 0 to 9, so c02 is at 10 and stays there with its new value.
  EXPECT_EQ(kept[10].name, "c02");
  EXPECT_EQ(kept[10].value, "x");
  jar.Store("other.example", "a=1", 5);
  EXPECT_EQ(jar.HeaderFor("other.example", false, 5), "a=1");
}

TEST(HttpCookieJarTest, CookiesExpireWithTimeAndSecureOnesGoOverHttpsOnly) {
  CHttpCookieJar jar;
  jar.Store("h", "short=1; Max-Age=10", 1000);
  jar.Store("h", "s=2; Secure", 1000);
  // The cookie stored at 1000 with Max-Age 10 is still sent at 1009, its last second.
  EXPECT_EQ(jar.HeaderFor("h", true, 1009), "short=1; s=2");
  EXPECT_EQ(jar.HeaderFor("h", false, 1009), "short=1");
  // At 1010 the cookie is already gone: the moment of expiry itself counts as expired.
  EXPECT_EQ(jar.HeaderFor("h", true, 1010), "s=2");
  EXPECT_EQ(jar.CookiesOf("h", 1010).size(), 1u);
}

TEST(HttpCookieJarTest, ForgettingAHostLeavesTheOthers) {
  CHttpCookieJar jar;
  jar.Store("pbem.example", "PBEMSESSION=abc", 1000);
  jar.Store("other.example", "keep=1", 1000);
  // The different case is deliberate, as Forget has to match host names the way Store and
  // HeaderFor do.
  jar.Forget("PBEM.example");
  EXPECT_EQ(jar.HeaderFor("pbem.example", true, 1001), "");
  EXPECT_EQ(jar.HeaderFor("other.example", true, 1001), "keep=1");
  // Forgetting drops the stored cookies but does not block the host, which can set new ones
  // afterwards.
  jar.Store("pbem.example", "PBEMSESSION=new", 1002);
  EXPECT_EQ(jar.HeaderFor("pbem.example", true, 1003), "PBEMSESSION=new");
}

TEST(HttpUrlTest, LogFormCutsQueryAndCredentials) {
  struct {
    const char* url;
    const char* logged;
  } cases[] = {
      {"http://h/p/auth.php?login=me&password=secret", "http://h/p/auth.php"},
      {"https://user:pw@h:8080/x#frag", "https://h:8080/x"},
      {"/dev_feed/feed.php?key=1", "/dev_feed/feed.php"},
      {"user:pw@host", "host"},
      {"http://h/a@b", "http://h/a@b"},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpUrlForLog(c.url), c.logged) << c.url;
}

// Without a scheme http is assumed, a scheme in capitals is lowered, and exactly one slash joins
// server and path. Ports 0 and 70000 fall outside 1 to 65535. A space or line break in the path is
// refused, since it would end the request target or start a new header line.
TEST(HttpUrlTest, ServerUrlKeepsSchemeAndPortAndRefusesUnsafeParts) {
  struct {
    const char* server;
    const char* path;
    const char* url;  // nullptr: refused
  } cases[] = {
      {"example.org", "/feed.php", "http://example.org/feed.php"},
      {"example.org:8080", "feed.php?a=1", "http://example.org:8080/feed.php?a=1"},
      {"https://example.org", "/x", "https://example.org/x"},
      {"HTTPS://example.org:8443/", "/x", "https://example.org:8443/x"},
      {"http://[::1]:80", "/x", "http://[::1]:80/x"},
      {"ftp://example.org", "/x", nullptr},
      {"file:///etc", "/passwd", nullptr},
      {"user@example.org", "/x", nullptr},
      {"example.org:0", "/x", nullptr},
      {"example.org:70000", "/x", nullptr},
      {"example.org:", "/x", nullptr},
      {"", "/x", nullptr},
      {"example.org", "/a b", nullptr},
      {"example.org", "/a\r\nX-Evil: 1", nullptr},
  };
  for (const auto& c : cases) {
    std::string url;
    bool ok = HttpServerUrl(c.server, c.path, url);
    EXPECT_EQ(ok, c.url != nullptr) << c.server << " " << c.path;
    // The null test keeps a wrongly accepted row from comparing a string with a null pointer; the
    // check above has already reported it.
    if (ok && c.url) {
      EXPECT_EQ(url, c.url);
    }
  }
}

// Each test gets a new session and an empty jar, so neither cookies nor certificate settings carry
// over.
class HttpSessionTest : public ::testing::Test {
 protected:
  HttpTransferResult Fetch(const std::string& url, CCollectSink& sink, bool keepHeaders = false) {
    HttpTransfer t;
    t.url = url;
    t.keepHeaders = keepHeaders;
    return session_.Perform(t, sink);
  }

  // Declared before session_, whose initialiser uses it. The shared pointer lets tests look at the
  // same jar the session fills.
  std::shared_ptr<CHttpCookieJar> jar_ = std::make_shared<CHttpCookieJar>();
  CHttpSession session_{jar_, "QuarvMPOpen"};
};

TEST_F(HttpSessionTest, GetAndPostCarryStatusBodyAndHeaders) {
  CLocalHttpServer server;
  // Written by the server's handler and read only after Perform has returned with the reply.
  std::string seenBody, seenType, seenAgent;
  server.Server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("X-Test", "yes");
    res.set_content("hello", "text/plain");
  });
  server.Server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  server.Server().Post("/post", [&](const httplib::Request& req, httplib::Response& res) {
    seenBody = req.body;
    seenType = req.get_header_value("Content-Type");
    seenAgent = req.get_header_value("User-Agent");
    res.set_content("got " + std::to_string(req.body.size()), "text/plain");
  });
  server.Start();

  CCollectSink ok;
  HttpTransferResult r = Fetch(server.Url("/hello"), ok, true);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(ok.body, "hello");
  EXPECT_EQ(ok.expectedLength, 5u);
  // Without two characters the subtraction in the last header check would wrap around.
  ASSERT_GE(r.headers.size(), 2u);
  // Kept headers are lines that each end in a zero byte, with one more zero byte at the end. The
  // explicit lengths, 16, 13 and 2, are needed because a plain literal would stop at its first
  // zero.
  EXPECT_EQ(r.headers.substr(0, 16), std::string("HTTP/1.1 200 OK\0", 16));
  EXPECT_NE(r.headers.find(std::string("\0X-Test: yes\0", 13)), std::string::npos);
  EXPECT_EQ(r.headers.substr(r.headers.size() - 2), std::string("\0\0", 2));

  CCollectSink missing;
  r = Fetch(server.Url("/missing"), missing);
  // Ok() tells whether the transfer worked, not whether the server was content: a 404 with its
  // body is still a complete reply.
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(missing.body, "not here");
  EXPECT_TRUE(r.headers.empty());

  // The zero byte and 0xFF show that the body is sent by length and unchanged: 4 + 1000 bytes give
  // the "got 1004" below.
  std::string data("a\0b\xff", 4);
  data += std::string(1000, 'x');
  CCollectSink posted;
  HttpTransfer post;
  post.post = true;
  post.url = server.Url("/post");
  post.postData = data.data();
  post.postLength = data.size();
  r = session_.Perform(post, posted);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(seenBody, data);
  // The session adds no Content-Type of its own to a post.
  EXPECT_EQ(seenType, "");
  EXPECT_EQ(seenAgent, "QuarvMPOpen");
  EXPECT_EQ(posted.body, "got 1004");
}

TEST_F(HttpSessionTest, FailuresAreClassified) {
  struct {
    std::string url;
    HttpFailure failure;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(testsupport::ClosedLocalPort()) + "/", HttpFailure::Connect},
      {"file:///etc/passwd", HttpFailure::BadUrl},
      {"ftp://127.0.0.1/x", HttpFailure::BadUrl},
      {"not a url", HttpFailure::BadUrl},
  };
  for (const auto& c : cases) {
    CCollectSink sink;
    HttpTransferResult r = Fetch(c.url, sink);
    // Schemes other than http and https are refused as bad URLs, while a port nobody listens on is
    // a connection failure. No response arrives in either case, so the status stays 0.
    EXPECT_EQ(r.failure, c.failure) << c.url;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(sink.body.empty());
  }
}

TEST_F(HttpSessionTest, AbortStopsAStalledTransfer) {
  CLocalHttpServer server;
  std::atomic<bool> reached{false};
  server.Server().Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    // Holds back the reply until the test releases the server, so no body can arrive and only the
    // polling of ShouldAbort can end the transfer.
    reached = true;
    while (!server.Released()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.set_content("late", "text/plain");
  });
  server.Start();

  CCollectSink sink;
  std::thread stopper([&] {
    // Waits until the request has reached the handler, so that the abort hits a running transfer
    // and not one still connecting.
    CLocalHttpServer::WaitFor(reached);
    sink.abort = true;
  });
  HttpTransferResult r = Fetch(server.Url("/stall"), sink);
  stopper.join();
  // Comes after the transfer has ended, otherwise the late reply could arrive instead of the
  // abort. The handler needs it to leave its loop.
  server.Release();
  EXPECT_EQ(r.failure, HttpFailure::Aborted);
  EXPECT_TRUE(sink.body.empty());
  EXPECT_GT(sink.polls, 0);
}

TEST_F(HttpSessionTest, RedirectsKeepCookiesOnTheirHostAndPostBecomesGet) {
  CLocalHttpServer server;
  // Starts as "unset" so that an empty string afterwards proves the handler ran and found no
  // cookie.
  std::string cookieAtLocalhost = "unset";
  std::string methodAtTarget;
  server.Server().Get("/login", [&](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "sid=s3cret");
    res.set_redirect("http://localhost:" + std::to_string(server.Port()) + "/elsewhere");
  });
  server.Server().Get("/elsewhere", [&](const httplib::Request& req, httplib::Response& res) {
    cookieAtLocalhost = req.get_header_value("Cookie");
    methodAtTarget = req.method;
    res.set_content("there", "text/plain");
  });
  server.Server().Post("/form", [&](const httplib::Request&, httplib::Response& res) {
    // Status 303 asks for the target to be fetched with GET. Only a GET handler exists for
    // /elsewhere, so a repeated POST would not get "there" as its body.
    res.set_redirect("/elsewhere", 303);
  });
  server.Start();

  CCollectSink sink;
  HttpTransferResult r = Fetch(server.Url("/login"), sink);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(sink.body, "there");  // the redirect's own body is not part of the reply
  EXPECT_EQ(cookieAtLocalhost, "");
  EXPECT_EQ(jar_->HeaderFor("127.0.0.1", false, 0), "sid=s3cret");

  CCollectSink posted;
  HttpTransfer post;
  post.post = true;
  post.url = server.Url("/form");
  post.postData = "k=v";
  post.postLength = 3;
  r = session_.Perform(post, posted);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(methodAtTarget, "GET");
  EXPECT_EQ(posted.body, "there");
}

TEST_F(HttpSessionTest, HttpsChecksCertificatesAndNeverFallsBackToHttp) {
  std::string cert, key;
  // A self-signed certificate is its own issuer, so the same file can serve as the authority list
  // further down.
  testsupport::MakeSelfSignedCertificate(cert, key);
  std::string caFile = testsupport::MakeTempDir("https") + "/ca.pem";
  testsupport::WriteFileBytes(caFile, cert);

  CLocalHttpServer plain;
  std::atomic<bool> plainReached{false};
  plain.Server().Get("/plain", [&](const httplib::Request&, httplib::Response& res) {
    plainReached = true;
    res.set_content("plain", "text/plain");
  });
  plain.Start();
  CLocalHttpServer secure(cert, key);
  secure.Server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  secure.Server().Get("/down", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain.Url("/plain"));
  });
  secure.Server().Get("/up", [&](const httplib::Request&, httplib::Response& res) {
    // Despite its name this redirect stays on https. It is the counterpart to /down and shows that
    // redirects over https are not refused in general.
    res.set_redirect(secure.Url("/hello"));
  });
  secure.Start();

  // Without the test's certificate authority the server is not trusted.
  CCollectSink untrusted;
  HttpTransferResult r = Fetch(secure.Url("/hello"), untrusted);
  EXPECT_FALSE(r.Ok());
  // The server is listening and accepts connections, so the rejected certificate is reported as
  // Send and not as Connect.
  EXPECT_EQ(r.failure, HttpFailure::Send);
  EXPECT_TRUE(untrusted.body.empty());

  // Set only after the untrusted fetch, which needs the session without this authority. The
  // redirect checks below depend on it.
  session_.SetCertificateAuthorities(caFile);
  CCollectSink trusted;
  r = Fetch(secure.Url("/hello"), trusted);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(trusted.body, "secure");

  CCollectSink down;
  r = Fetch(secure.Url("/down"), down);
  EXPECT_EQ(r.failure, HttpFailure::Redirect);
  // The status is that of the redirecting reply. The flag checked next shows that the plain server
  // was not even asked.
  EXPECT_EQ(r.status, 302);
  EXPECT_FALSE(plainReached.load());
  EXPECT_TRUE(down.body.empty());

  CCollectSink up;
  r = Fetch(secure.Url("/up"), up);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(up.body, "secure");
}

}  // namespace
