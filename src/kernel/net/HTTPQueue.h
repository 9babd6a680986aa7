#pragma once
// The background HTTP request queue. Callers on the main thread queue requests under a
// requester tag and later poll for the results of that tag; one worker thread performs the
// requests one at a time, in the order they were queued. All functions are for the main
// thread, and do nothing (or return false) while no queue exists.
//
// A result carries the HTTP status of the reply. A network failure gives a final result with
// no body and status 0; a reply whose status is not 2xx is a failure for the caller, though its
// body is kept. Cookies set by a server are kept in memory for the life of the program (across
// queue restarts) and are only sent back to the host that set them.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

inline constexpr size_t HTTP_URL_FIELD = 1024;           // URLs, paths and hosts are shorter
inline constexpr uint32_t HTTP_OPTION_PROGRESS = 0x1;     // GET: progress records while the body arrives
inline constexpr uint32_t HTTP_PROGRESS_ID = 0x80000000u; // set in the request id of a progress record
inline constexpr uint32_t HTTP_CHUNK_SIZE = 0x40000;      // a progress record per 256 KB received
inline constexpr int32_t HTTP_NO_REQUESTER = -1;          // the tag of requests whose answer nobody reads
// The status of a request whose reply was longer than its limit: refused, with no body.
inline constexpr int32_t HTTP_STATUS_REPLY_TOO_LARGE = -2;

// One queued request.
struct HTTPRequest {
  std::string url;   // GET: the whole URL; POST: the path on the host
  std::string host;  // POST: "host", "host:port", "http://host[:port]" or "https://host[:port]"
  uint32_t requestId = 0;
  int32_t requesterTag = HTTP_NO_REQUESTER;
  uint32_t callerValue = 0;
  std::string body;  // POST: the queue's own copy of the data
  uint32_t options = 0;
  bool keepHeaders = false;
  bool isPost = false;
  bool refused = false;  // answered with an empty result without going to the network
  uint64_t maxBody = 0;  // the reply's limit in bytes, set when queued (HTTPSetReplyLimit)
};

// A finished request, or a progress record of a GET that asked for them.
struct HTTPResult {
  std::string body;     // the reply's bytes; empty when nothing (or nothing usable) arrived
  std::string headers;  // with keep-headers: header lines, each ended by '\0', then an empty line
  uint32_t length = 0;  // body bytes; in a progress record the bytes received so far
  uint32_t requestId = 0;  // in a progress record: the id | HTTP_PROGRESS_ID
  int32_t requesterTag = HTTP_NO_REQUESTER;
  uint32_t callerValue = 0;
  // HTTP status of the reply; 0 when no complete reply arrived, HTTP_STATUS_REPLY_TOO_LARGE
  // when it was longer than the request's limit.
  int32_t status = 0;
  uint32_t expectedLength = 0;  // progress record: the announced total, 0 when not announced

  bool IsProgress() const { return (requestId & HTTP_PROGRESS_ID) != 0; }
  bool Succeeded() const { return status >= 200 && status <= 299; }
};

void HTTPQueueStart();
// Queues started from now on trust only the certificates in this PEM file (a local test
// server); null or "" goes back to the system's.
void HTTPQueueTrustCertificates(const char* pemFile);
// Lets queued and running requests finish for up to about `timeoutMs`, then stops the worker
// (aborting its transfer) and deletes the queue with every untaken result; returns as soon as the
// worker has ended, and never waits longer than `timeoutMs` in all. A worker that has not stopped
// by then is left to end by itself; it touches nothing of the next queue.
void HTTPQueueShutdown(uint32_t timeoutMs);

// GET `url` (shorter than 1024 characters; `requestId` below 0x1000000).
void HTTPSendURLWithCommand(int32_t requesterTag, const char* url, uint32_t requestId, uint32_t callerValue,
                            uint32_t options);
// The same, and the result keeps the reply's header lines.
void HTTPSendURLKeepHeaders(int32_t requesterTag, const char* url, uint32_t requestId, uint32_t callerValue,
                            uint32_t options);
// POST a copy of `data` to `path` on `host` (see HTTPRequest::host). A path of 1024 characters
// or more is fatal; a host that long is refused with a warning and an empty result.
void HTTPPostData(const void* data, uint32_t length, int32_t requesterTag, const char* host, const char* path,
                  uint32_t requestId, uint32_t callerValue);

// The most a reply's body may hold, for requests queued from now on (64 MiB unless set); a
// longer reply fails its request with the status HTTP_STATUS_REPLY_TOO_LARGE.
void HTTPSetReplyLimit(uint64_t bytes);
uint64_t HTTPGetReplyLimit();

// Takes the oldest result or progress record of the tag.
bool HTTPGetResult(int32_t requesterTag, HTTPResult& out);
// Stops the GET of this tag and id if it is the one being read now; no final result follows.
// A request still waiting in the queue is not affected.
void HTTPCancel(int32_t requesterTag, uint32_t requestId);
// Forgets every request of this tag and id: those still waiting are dropped, the one being read
// is stopped with no final result, and its progress records and results not yet taken are
// dropped. Nothing of the request reaches HTTPGetResult afterwards.
void HTTPCancelRequest(int32_t requesterTag, uint32_t requestId);
// A clean slate for one requester: drops its queued requests and untaken results, and stops its
// running request (whose result is dropped too). Other requesters are not touched.
void HTTPPurgeTag(int32_t requesterTag);

// Forgets the cookies kept for `host` (a host name, any case, without scheme or port); they
// are kept across queues, so this works with or without one.
void HTTPForgetCookies(const char* host);

// Whether the machine has a network connection (a queue must exist).
bool HTTPIsConnected();
// Whether the queue exists and its worker's session is open or not yet needed (it is opened
// for the first request).
bool HTTPHasSession();

// The queue behind the functions above.
class CHTTPQueue {
 public:
  CHTTPQueue();
  ~CHTTPQueue();
  CHTTPQueue(const CHTTPQueue&) = delete;
  CHTTPQueue& operator=(const CHTTPQueue&) = delete;

  void Add(HTTPRequest request);
  bool TakeResult(int32_t requesterTag, HTTPResult& out);
  void Cancel(int32_t requesterTag, uint32_t requestId);
  void CancelRequest(int32_t requesterTag, uint32_t requestId);
  void PurgeTag(int32_t requesterTag);
  bool HasSession() const;
  void Shutdown(uint32_t timeoutMs);

  struct Shared;  // all the worker touches; kept alive by the worker as long as it runs

 private:
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
};
