#pragma once
// The transport under the request queue: one libcurl handle that performs one request at a
// time on the thread that owns it. HTTP and HTTPS only; certificates are always checked;
// redirects are followed by the session itself, so that cookies go only to the host that set
// them and a request that started on HTTPS never continues over plain HTTP.
#include "platform/http/HttpCookieJar.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Why a transfer ended without a complete reply, in the order the request goes through.
enum class HttpFailure : uint8_t {
  None,
  BadUrl,      // not an http(s) URL, or one that cannot be sent
  Connect,     // host not found, connection refused or timed out
  Send,        // the request could not be sent or was not answered (TLS failures included)
  Write,       // the request body could not be written
  Receive,     // the reply broke off or stalled
  Redirect,    // a redirect that is refused (HTTPS to HTTP, other schemes, too many)
  Aborted,     // stopped by the caller
  TooLarge,    // the reply's body is longer than the transfer's limit
};

// What a reply's body may hold unless a transfer says otherwise.
inline constexpr uint64_t HTTP_DEFAULT_MAX_BODY = 64ull << 20;

struct HttpTransfer {
  bool post = false;
  std::string url;
  const void* postData = nullptr;  // POST body, not copied; must outlive Perform
  size_t postLength = 0;
  bool keepHeaders = false;
  uint64_t maxBody = HTTP_DEFAULT_MAX_BODY;  // a longer body fails the transfer (TooLarge)
};

struct HttpTransferResult {
  HttpFailure failure = HttpFailure::None;
  int code = 0;         // libcurl's code, for the log
  int32_t status = 0;   // status of the final reply; 0 when no reply arrived
  // With keepHeaders: the header lines of the final reply, each ended by '\0', then an empty
  // line ('\0'); "HTTP/1.1 200 OK\0Content-Length: 5\0\0".
  std::string headers;
  bool Ok() const { return failure == HttpFailure::None; }
};

// Receives the reply of one transfer. Called on the thread that runs Perform.
class IHttpTransferSink {
 public:
  virtual ~IHttpTransferSink() = default;
  // The final reply's headers have arrived; `expectedLength` is its Content-Length, 0 when
  // the server does not announce one.
  virtual void OnResponse(uint64_t expectedLength) { (void)expectedLength; }
  // Body bytes as they arrive; false stops the transfer (HttpFailure::Aborted).
  virtual bool OnBody(const char* data, size_t size) = 0;
  // Polled often during the transfer, at least every 100 ms even while nothing arrives;
  // true stops it (HttpFailure::Aborted).
  virtual bool ShouldAbort() = 0;
};

class CHttpSession {
 public:
  static constexpr long kTimeoutMs = 120000;  // connecting, and a reply that stops moving
  static constexpr int kMaxRedirects = 10;

  CHttpSession(std::shared_ptr<CHttpCookieJar> cookies, std::string userAgent);
  ~CHttpSession();
  CHttpSession(const CHttpSession&) = delete;
  CHttpSession& operator=(const CHttpSession&) = delete;

  bool IsOpen() const { return handle_ != nullptr && multi_ != nullptr; }
  HttpTransferResult Perform(const HttpTransfer& transfer, IHttpTransferSink& sink);

  // Trust the certificates in this PEM file instead of the system's (a local test server).
  void SetCertificateAuthorities(std::string pemFile) { caFile_ = std::move(pemFile); }

 private:
  void* handle_ = nullptr;  // the easy handle, reused so that connections are kept
  void* multi_ = nullptr;
  std::shared_ptr<CHttpCookieJar> cookies_;
  std::string userAgent_;
  std::string caFile_;
};

// Whether the machine has a network interface up with an address other than the loopback.
bool HttpIsNetworkAvailable();
