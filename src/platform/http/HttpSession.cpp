/*
 * Carries out HTTP requests with libcurl and follows redirects itself. For each hop, Perform
 * checks the URL, adds the host's cookies, sets up the handle and lets Run drive it; the callbacks
 * feed an HttpExchange, whose flags then decide between failure, result and next hop. The easy and
 * multi handles live as long as the session, so connections can be reused. They are used without a
 * lock here, so one session must not run two transfers at once.
 */
#include "platform/http/HttpSession.h"

#include "platform/http/HttpCurl.h"
#include "platform/http/HttpReply.h"
#include "platform/http/HttpUrl.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cctype>
#include <ctime>

namespace {

CURL* Handle(void* h) { return static_cast<CURL*>(h); }

// Reached only while a session holds its handles, so libcurl is open.
const THttpCurl& Curl() { return *HttpCurl(); }

// Scheme and lower-case host of an absolute URL; false when libcurl cannot parse it.
bool SplitUrl(const std::string& url, std::string& scheme, std::string& host) {
  // Scheme and host are lowered so that the scheme tests in Perform can compare directly. Both
  // strings are copied before libcurl's buffers are freed; freeing one that stayed null is
  // harmless.
  CURLU* u = Curl().url();
  if (!u) return false;
  bool ok = false;
  if (Curl().url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* s = nullptr;
    char* h = nullptr;
    if (Curl().url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
        Curl().url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK) {
      scheme = s;
      host = h;
      for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ok = true;
    }
    Curl().free(s);
    Curl().free(h);
  }
  Curl().url_cleanup(u);
  return ok;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  return static_cast<HttpExchange*>(user)->HeaderLine(data, size * count);
}

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
  return static_cast<HttpExchange*>(user)->BodyData(data, size * count);
}

// A non-zero return makes libcurl end the transfer with an abort error; the flag records that the
// caller asked for it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  HttpExchange& x = *static_cast<HttpExchange*>(user);
  if (x.sink->ShouldAbort()) {
    x.aborted = true;
    return 1;
  }
  return 0;
}

// The exchange's flags are tested before the code, because a body refused by BodyData reaches
// libcurl as a write error and would otherwise be reported as a send or receive failure. A
// non-zero status means the server had begun to answer, which separates Receive from Send.
HttpFailure Classify(CURLcode rc, const HttpExchange& x, CURL* h, bool post) {
  if (x.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return HttpFailure::TooLarge;
  if (x.aborted || x.sinkStopped || rc == CURLE_ABORTED_BY_CALLBACK) return HttpFailure::Aborted;
  switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpFailure::BadUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::Connect;
    case CURLE_OPERATION_TIMEDOUT: {
      curl_off_t connected = 0;
      // Read from the handle, so this must run before the next easy_reset. A connect time of 0 is
      // taken to mean that no connection was made.
      Curl().easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connected);
      if (connected == 0) return HttpFailure::Connect;
      return x.status != 0 ? HttpFailure::Receive : HttpFailure::Send;
    }
    case CURLE_SEND_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_SEND_FAIL_REWIND:
      if (x.status != 0) return HttpFailure::Receive;
      return post ? HttpFailure::Write : HttpFailure::Send;
    default:
      return x.status != 0 ? HttpFailure::Receive : HttpFailure::Send;
  }
}

// Runs the transfer on the session's multi handle, so that the caller's abort test is made at
// least every 100 ms even while the server sends nothing.
CURLcode Run(CURLM* multi, CURL* h, HttpExchange& x) {
  if (Curl().multi_add_handle(multi, h) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode rc = CURLE_OK;
  for (;;) {
    int running = 0;
    if (Curl().multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    bool done = false;
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
        // The result is copied now because the message does not survive removal of the handle.
        rc = msg->data.result;
        done = true;
      }
    }
    // Tested before the abort, so a transfer that has just finished keeps its real result.
    if (done) break;
    if (x.aborted || x.sink->ShouldAbort()) {
      x.aborted = true;
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    Curl().multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  // Every way out of the loop passes here: the handle must leave the multi handle before it can be
  // added again for the next hop or cleaned up.
  Curl().multi_remove_handle(multi, h);
  return rc;
}

}  // namespace

// Looks for an interface that is up, running and not loopback, with an IPv4 or IPv6 address. This
// tells nothing about whether a server can be reached.
bool HttpIsNetworkAvailable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An interface may be listed without an address.
    if (!a->ifa_addr) continue;
    int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    unsigned flags = a->ifa_flags;
    found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return found;
}

CHttpSession::CHttpSession(std::shared_ptr<CHttpCookieJar> cookies, std::string userAgent)
    : cookies_(std::move(cookies)), userAgent_(std::move(userAgent)) {
  // Without a shared jar the session gets its own, so Perform can use cookies_ without a null
  // test.
  if (!cookies_) cookies_ = std::make_shared<CHttpCookieJar>();
  if (const THttpCurl* curl = HttpCurl()) {
    handle_ = curl->easy_init();
    multi_ = curl->multi_init();
  }
}

CHttpSession::~CHttpSession() {
  if (handle_) Curl().easy_cleanup(Handle(handle_));
  if (multi_) Curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpTransferResult CHttpSession::Perform(const HttpTransfer& transfer, IHttpTransferSink& sink) {
  HttpTransferResult result;
  CURL* h = Handle(handle_);
  // Without both handles, as when libcurl could not be opened, the request fails as a connection
  // failure.
  if (!h || !multi_) {
    result.failure = HttpFailure::Connect;
    return result;
  }
  std::string url = transfer.url;
  bool post = transfer.post;

  for (int hop = 0;; ++hop) {
    std::string scheme, host;
    if (!SplitUrl(url, scheme, host) || (scheme != "http" && scheme != "https")) {
      // A bad first URL is the caller's; a bad one later came from a redirect.
      result.failure = hop == 0 ? HttpFailure::BadUrl : HttpFailure::Redirect;
      return result;
    }
    bool https = scheme == "https";

    // A new exchange for each hop, so the status, headers and body count of a redirect reply do
    // not carry over.
    HttpExchange x;
    x.cookies = cookies_.get();
    x.sink = &sink;
    x.host = host;
    x.keepHeaders = transfer.keepHeaders;
    x.maxBody = transfer.maxBody;

    curl_slist* headers = nullptr;
    std::string cookie = cookies_->HeaderFor(host, https, static_cast<int64_t>(std::time(nullptr)));
    if (!cookie.empty()) headers = Curl().slist_append(headers, ("Cookie: " + cookie).c_str());
    if (post) {
      // The body goes as it is, with no form encoding claimed and no wait for "100 Continue".
      headers = Curl().slist_append(headers, "Content-Type:");
      headers = Curl().slist_append(headers, "Expect:");
    }

    // Clears the previous hop's options, including its pointers to an exchange and header list
    // that are gone. Live connections are kept.
    Curl().easy_reset(h);
    Curl().easy_setopt(h, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are left to the loop below, which picks cookies for each host and checks each
    // target.
    Curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(h, CURLOPT_USERAGENT, userAgent_.c_str());
    Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    // Gives up when less than one byte a second arrives for the whole period, so a long but moving
    // download has no total time limit.
    Curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kTimeoutMs / 1000);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) Curl().easy_setopt(h, CURLOPT_CAINFO, caFile_.c_str());
    Curl().easy_setopt(h, CURLOPT_BUFFERSIZE, 0x40000L);
    // Refuses a body whose announced length is too large before reading it; BodyData counts the
    // rest.
    Curl().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBody));
    // Keeps a proxy's CONNECT reply out of HeaderLine, where its status would be taken for the
    // server's.
    Curl().easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    Curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    Curl().easy_setopt(h, CURLOPT_HEADERDATA, &x);
    Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBodyData);
    Curl().easy_setopt(h, CURLOPT_WRITEDATA, &x);
    Curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl().easy_setopt(h, CURLOPT_XFERINFODATA, &x);
    // OnProgress is not called unless this is switched off.
    Curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (headers) Curl().easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (post) {
      Curl().easy_setopt(h, CURLOPT_POST, 1L);
      // libcurl does not copy the body, so postData must stay valid until Run returns. An empty
      // body is passed as "" because a null pointer would make libcurl ask a read callback for
      // data.
      Curl().easy_setopt(h, CURLOPT_POSTFIELDS, transfer.postLength ? transfer.postData : "");
      Curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.postLength));
    } else {
      Curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = Run(static_cast<CURLM*>(multi_), h, x);
    // libcurl uses the list without copying it, so it is freed only after the transfer.
    Curl().slist_free_all(headers);

    result.code = rc;
    result.status = x.status;
    result.headers = std::move(x.headers);
    if (rc != CURLE_OK) {
      result.failure = Classify(rc, x, h, post);
      return result;
    }
    if (!x.redirect) return result;

    char* next = nullptr;
    // libcurl gives an absolute URL here even when Location was relative. The string belongs to
    // the handle, so it is copied into url before the next reset.
    Curl().easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
    std::string nextScheme, nextHost;
    // The hop limit is tested before following, so at most kMaxRedirects redirects are taken. From
    // https only https is accepted; from http, both are.
    if (hop >= kMaxRedirects || !next || !SplitUrl(next, nextScheme, nextHost) ||
        (nextScheme != "https" && (https || nextScheme != "http"))) {
      result.failure = HttpFailure::Redirect;
      return result;
    }
    // As browsers do: a POST answered by 301, 302 or 303 goes on as a GET.
    if (x.status == 303 || (post && (x.status == 301 || x.status == 302))) post = false;
    // A POST answered by 307 or 308 is sent again with the same body.
    url = next;
  }
}
