/*
 * Performs HTTP requests on one worker thread and hands the answers back through a locked state
 * block that both threads own. The public functions build a request and append it; the worker
 * takes the front one, runs it with a sink that gathers the body and watches for cancellation, and
 * appends a result that the caller polls for by tag. Cancel marks, a purge flag and a stop flag
 * steer a transfer that is already running. A queue must be started before requests are accepted,
 * and the certificate file is read at that start.
 */
#include "kernel/net/HTTPQueue.h"

#include "kernel/diagnostics/KernelReport.h"
#include "platform/http/HttpSession.h"
#include "platform/http/HttpUrl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace {

constexpr const char* kUserAgent = "QuarvMPOpen";
constexpr std::chrono::milliseconds kWorkerPause{100};
constexpr uint64_t kMaxBody = 0xFFFFFFFFu;  // lengths are 32-bit
// Of the shutdown budget, what is kept for the worker to stop after its transfer is aborted.
constexpr std::chrono::milliseconds kStopReserve{500};

std::unique_ptr<CHTTPQueue> gQueue;                 // main thread only
std::shared_ptr<CHttpCookieJar> gCookies;          // created with the first queue; emptied only by HTTPForgetCookies
uint64_t gReplyLimit = HTTP_DEFAULT_MAX_BODY;      // main thread only; copied into each request
std::string gCaFile;                               // main thread only; read when a queue starts

// Cuts at the first ? or #, which keeps query values out of the log; with neither present the
// search gives npos and the whole text is returned.
std::string CutQuery(const std::string& text) { return text.substr(0, text.find_first_of("?#")); }

}  // namespace

// The queue and the worker each hold a shared_ptr to this, so a worker that has been detached
// still has valid state after the queue is deleted.
struct CHTTPQueue::Shared {
  std::mutex lock;  // guards everything below but the atomics
  std::deque<HTTPRequest> requests;
  std::deque<HTTPResult> results;
  // There is one mark, not a list: a second Cancel overwrites the first. The worker clears it
  // after each request and when it finds nothing queued.
  int32_t cancelTag = HTTP_NO_REQUESTER;
  uint32_t cancelId = 0;
  bool busy = false;  // a request has been taken and is being performed
  int32_t currentTag = HTTP_NO_REQUESTER;
  uint32_t currentId = 0;
  // Set by a purge that hits the running request. Unlike the cancel mark it also stops a POST, and
  // a later purge of something else does not undo it.
  bool currentPurged = false;

  std::atomic<uint8_t> stop{0};  // 1: asked to stop; back to 0 when the worker has ended
  // Told, under `lock`, when the worker is asked to stop, when it puts a request down and when
  // it has ended: shutdown waits for those, not for a clock.
  std::condition_variable changed;
  // Set when the worker's session could not be opened (no libcurl): until a request has
  // asked for it, the session is taken to be there.
  std::atomic<bool> sessionFailed{false};
  std::shared_ptr<CHttpCookieJar> cookies;
  std::string caFile;  // set before the worker starts, then only read
};

namespace {

using Shared = CHTTPQueue::Shared;

// Collects a reply's body for the worker and tells the session when to stop.
class CReplySink : public IHttpTransferSink {
 public:
  // Keeps references, so the shared state and the request must outlive the sink; Perform's caller
  // holds both for the whole transfer.
  CReplySink(Shared& shared, const HTTPRequest& request) : shared_(shared), request_(request) {}

  void OnResponse(uint64_t expectedLength) override {
    // A length that does not fit 32 bits becomes 0, which readers take as not announced, instead
    // of a truncated and misleading total.
    expected_ = expectedLength > kMaxBody ? 0 : static_cast<uint32_t>(expectedLength);
  }

  bool OnBody(const char* data, size_t size) override {
    // Tested before the append, so the collected body stays within the limit; a body of exactly
    // the limit is accepted.
    if (body_.size() + size > std::min(kMaxBody, request_.maxBody)) {
      tooLarge_ = true;
      return false;
    }
    body_.append(data, size);
    // One call can complete several chunks. With 600000 bytes collected and none reported, the
    // loop reports 262144 and 524288 and leaves 75712 for Finish.
    while (!request_.isPost && body_.size() >= reported_ + HTTP_CHUNK_SIZE) {
      if (!ChunkDone(reported_ + HTTP_CHUNK_SIZE)) return false;
    }
    return true;
  }

  bool ShouldAbort() override {
    if (shared_.stop.load() != 0) return true;
    std::lock_guard<std::mutex> guard(shared_.lock);
    // The match is latched in cancelled_, so the cancellation holds even if another Cancel
    // overwrites the shared mark before the transfer has stopped.
    if (!request_.isPost && CancelMarkedLocked()) cancelled_ = true;
    return cancelled_ || shared_.currentPurged;
  }

  // The body ended: the last, shorter chunk counts as one too.
  void Finish() {
    // A body that is an exact multiple of the chunk size has been reported in full already, so it
    // gets no extra record.
    if (!request_.isPost && body_.size() > reported_) ChunkDone(body_.size());
  }

  std::string& Body() { return body_; }
  bool Cancelled() const { return cancelled_; }
  bool TooLarge() const { return tooLarge_; }

 private:
  // The caller must hold the lock. A cleared mark is tag -1 with id 0, which would match an
  // untagged request with id 0 if the tag were not tested first.
  bool CancelMarkedLocked() const {
    return shared_.cancelTag != HTTP_NO_REQUESTER && shared_.cancelTag == request_.requesterTag &&
           shared_.cancelId == request_.requestId;
  }

  // After each chunk: the cancel test, then the progress record. False stops the transfer.
  bool ChunkDone(uint64_t received) {
    reported_ = received;
    std::lock_guard<std::mutex> guard(shared_.lock);
    if (CancelMarkedLocked()) {
      cancelled_ = true;
      return false;
    }
    if (shared_.currentPurged) return false;
    if ((request_.options & HTTP_OPTION_PROGRESS) && request_.requesterTag != HTTP_NO_REQUESTER) {
      HTTPResult progress;
      progress.expectedLength = expected_;
      progress.length = static_cast<uint32_t>(received);
      progress.requestId = request_.requestId | HTTP_PROGRESS_ID;
      progress.requesterTag = request_.requesterTag;
      progress.callerValue = request_.callerValue;
      // Progress records share the list with final results, so a caller that takes the oldest
      // first sees them before the final result of the same request.
      shared_.results.push_back(std::move(progress));
    }
    return true;
  }

  Shared& shared_;
  const HTTPRequest& request_;
  std::string body_;
  uint64_t reported_ = 0;
  uint32_t expected_ = 0;
  bool cancelled_ = false;
  bool tooLarge_ = false;
};

void WarnPostFailure(const HTTPRequest& request, const HttpTransferResult& outcome) {
  std::string host = HttpUrlForLog(request.host);
  std::string path = CutQuery(request.url);
  switch (outcome.failure) {
    // An abort was asked for by this side, and Perform warns of an oversized reply itself, so
    // neither gets a message here.
    case HttpFailure::None:
    case HttpFailure::Aborted:
    case HttpFailure::TooLarge:
      break;
    case HttpFailure::Connect:
      KernelWarning("Failed InternetConnect for:\n%s/%s", host.c_str(), path.c_str());
      break;
    case HttpFailure::BadUrl:
      KernelWarning("Failed HttpOpenRequest for:\n%s/%s", host.c_str(), path.c_str());
      break;
    case HttpFailure::Write:
      KernelWarning("Failed to write data:\n%s/%s", host.c_str(), path.c_str());
      break;
    case HttpFailure::Receive:
      KernelDebugPrint("InternetReadFile failed");
      break;
    case HttpFailure::Send:
    case HttpFailure::Redirect:
      KernelWarning("Failed HttpSendRequestEx (%X):\n%s/%s", static_cast<unsigned>(outcome.code), host.c_str(),
                    path.c_str());
      break;
  }
}

// Performs one request; the result is filled in, `dropped` tells that it was cancelled.
void Perform(Shared& shared, CHttpSession& session, const HTTPRequest& request, HTTPResult& result, bool& dropped) {
  HttpTransfer transfer;
  transfer.post = request.isPost;
  transfer.keepHeaders = request.keepHeaders && !request.isPost;
  if (request.isPost) {
    if (!HttpServerUrl(request.host, request.url, transfer.url)) {
      KernelWarning("Failed InternetConnect for:\n%s/%s", HttpUrlForLog(request.host).c_str(),
                    CutQuery(request.url).c_str());
      // The result keeps its defaults, so a tagged caller still gets an answer, with status 0 and
      // no body.
      return;
    }
    // The buffer belongs to the request, which ProcessOne keeps alive until this call returns.
    transfer.postData = request.body.data();
    transfer.postLength = request.body.size();
  } else {
    transfer.url = request.url;
  }
  transfer.maxBody = std::min(kMaxBody, request.maxBody);

  CReplySink sink(shared, request);
  HttpTransferResult outcome = session.Perform(transfer, sink);
  // Finish has to come before the cancel flag is read, because the test for the last chunk may set
  // it. A failed transfer gets no closing progress record.
  if (outcome.Ok()) sink.Finish();
  dropped = sink.Cancelled();
  // The sink's own flag is tested too, so the outcome does not depend on how the session names a
  // stop that the sink asked for.
  if (outcome.failure == HttpFailure::TooLarge || sink.TooLarge()) {
    const std::string where = request.isPost ? HttpUrlForLog(request.host) + "/" + CutQuery(request.url)
                                             : HttpUrlForLog(request.url);
    KernelWarning("The reply to %s is longer than %llu bytes; it is refused", where.c_str(),
                  static_cast<unsigned long long>(transfer.maxBody));
    result.status = HTTP_STATUS_REPLY_TOO_LARGE;
    return;
  }
  if (!outcome.Ok() || dropped) {
    if (request.isPost) WarnPostFailure(request, outcome);
    return;  // an incomplete reply is no reply: no body, status 0
  }
  result.status = outcome.status;
  result.headers = std::move(outcome.headers);
  result.body = std::move(sink.Body());
  // Measured on the result, since the sink's body has just been moved away. The cast loses nothing
  // because the body is capped at 0xFFFFFFFF bytes.
  result.length = static_cast<uint32_t>(result.body.size());
  if (request.isPost) {
    KernelDebugPrint("HTTP reply to request 0x%X: status %d, %u bytes", static_cast<unsigned>(request.requestId),
                     static_cast<int>(result.status), static_cast<unsigned>(result.length));
  }
}

// The worker's session, opened for the first request it performs: most starts send none, and
// opening it loads libcurl with the many libraries under it.
CHttpSession& OpenSession(Shared& shared, std::optional<CHttpSession>& session) {
  if (!session) {
    session.emplace(shared.cookies, kUserAgent);
    if (!shared.caFile.empty()) session->SetCertificateAuthorities(shared.caFile);
    // A session that failed to open still fills the optional, so opening is tried once per worker.
    // The flag is atomic because HasSession reads it from the main thread without the lock.
    shared.sessionFailed = !session->IsOpen();
  }
  return *session;
}

// Takes the front request under the lock, performs it unlocked so that the main thread can go on
// queueing and polling, then locks again to deliver the result and reset the state.
void ProcessOne(Shared& shared, std::optional<CHttpSession>& session) {
  HTTPRequest request;
  {
    std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.requests.empty()) {
      // A mark left over while nothing is queued is dropped, or it could stop a later request that
      // uses the same tag and id.
      shared.cancelTag = HTTP_NO_REQUESTER;
      shared.cancelId = 0;
      return;
    }
    request = std::move(shared.requests.front());
    shared.requests.pop_front();
    // Set in the same locked step as the removal, so Shutdown cannot see an empty list and an idle
    // worker while a request is in hand.
    shared.busy = true;
    shared.currentTag = request.requesterTag;
    shared.currentId = request.requestId;
    shared.currentPurged = false;
  }

  HTTPResult result;
  // The identifying fields are filled in first, so a refused or failed request can still be
  // matched by its caller.
  result.requestId = request.requestId;
  result.requesterTag = request.requesterTag;
  result.callerValue = request.callerValue;
  bool dropped = false;
  if (!request.refused) Perform(shared, OpenSession(shared, session), request, result, dropped);

  std::lock_guard<std::mutex> guard(shared.lock);
  // The purge flag is tested under the same lock as the append: a purge either comes first and
  // sets the flag, or comes later and erases the stored result.
  if (request.requesterTag != HTTP_NO_REQUESTER && !dropped && !shared.currentPurged) {
    shared.results.push_back(std::move(result));
  }
  shared.cancelTag = HTTP_NO_REQUESTER;
  shared.cancelId = 0;
  shared.busy = false;
  shared.currentTag = HTTP_NO_REQUESTER;
  shared.currentPurged = false;
  shared.changed.notify_all();
}

void WorkerMain(std::shared_ptr<Shared> shared) {
  {
    // The inner block destroys the session before the handshake below, so the end is not announced
    // while the session still exists.
    std::optional<CHttpSession> session;
    while (shared->stop.load() == 0) {
      ProcessOne(*shared, session);
      // The pause between requests ends early only for a stop.
      std::unique_lock<std::mutex> guard(shared->lock);
      // Waiting releases the lock. Add does not notify, so a request queued during the pause may
      // wait up to 100 ms before it is taken.
      if (shared->changed.wait_for(guard, kWorkerPause, [&] { return shared->stop.load() != 0; })) break;
    }
  }
  // The handshake: everything of the worker's own is gone.
  std::lock_guard<std::mutex> guard(shared->lock);
  // Changed under the lock, so Shutdown cannot miss it between testing the flag and going to
  // sleep.
  shared->stop = 0;
  shared->changed.notify_all();
}

void Queue(HTTPRequest request) {
  // Copied on the main thread, so the worker has no need to read the global, and a later change of
  // the limit leaves this request alone.
  request.maxBody = gReplyLimit;
  if (gQueue) gQueue->Add(std::move(request));
}

void QueueGet(int32_t tag, const char* url, uint32_t requestId, uint32_t callerValue, uint32_t options,
              bool keepHeaders) {
  if (!gQueue) return;
  std::string text = url ? url : "";
  // The longest URL accepted is 1023 characters.
  if (text.size() >= HTTP_URL_FIELD) {
    KernelFatalErrorF("Trying to send a URL which is too long:\n%s", HttpUrlForLog(text).c_str());
  }
  uint32_t command = requestId;
  // The top bit marks progress records: the one for request 5 carries 0x80000005, so an id that
  // already had this bit would be taken for progress.
  KASSERT(!( command & 0xff000000) && "Cannot use the top 8 bits of the command value");
  HTTPRequest request;
  request.url = std::move(text);
  request.requestId = requestId;
  request.requesterTag = tag;
  request.callerValue = callerValue;
  request.options = options;
  request.keepHeaders = keepHeaders;
  Queue(std::move(request));
}

}  // namespace

CHTTPQueue::CHTTPQueue() : shared_(std::make_shared<Shared>()) {
  if (!gCookies) gCookies = std::make_shared<CHttpCookieJar>();
  shared_->cookies = gCookies;
  shared_->caFile = gCaFile;
  // Started last, because the worker reads the cookie jar and the certificate path without the
  // lock.
  worker_ = std::thread(&WorkerMain, shared_);
}

CHTTPQueue::~CHTTPQueue() {
  // Destroying a std::thread that is still joinable ends the program; Shutdown joins or detaches
  // it first.
  if (worker_.joinable()) Shutdown(0);
}

void CHTTPQueue::Add(HTTPRequest request) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->requests.push_back(std::move(request));
}

bool CHTTPQueue::TakeResult(int32_t requesterTag, HTTPResult& out) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  auto& results = shared_->results;
  // The first match is the oldest entry of this tag; entries of other tags keep their places.
  auto it = std::find_if(results.begin(), results.end(),
                         [requesterTag](const HTTPResult& r) { return r.requesterTag == requesterTag; });
  if (it == results.end()) return false;
  out = std::move(*it);
  results.erase(it);
  return true;
}

// Returns at once; a running GET stops when its sink next tests the mark, and a POST ignores it.
void CHTTPQueue::Cancel(int32_t requesterTag, uint32_t requestId) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->cancelTag = requesterTag;
  shared_->cancelId = requestId;
}

void CHTTPQueue::CancelRequest(int32_t requesterTag, uint32_t requestId) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  auto matches = [requesterTag, requestId](int32_t tag, uint32_t id) {
    // The progress bit is masked off, so cancelling id 5 also removes the untaken records stored
    // as 0x80000005.
    return tag == requesterTag && (id & ~HTTP_PROGRESS_ID) == requestId;
  };
  // A request is waiting, running or answered. One lock covers the three tests, so it cannot slip
  // from one state to the next between them.
  std::erase_if(shared_->requests, [&](const HTTPRequest& r) { return matches(r.requesterTag, r.requestId); });
  std::erase_if(shared_->results, [&](const HTTPResult& r) { return matches(r.requesterTag, r.requestId); });
  if (shared_->busy && matches(shared_->currentTag, shared_->currentId)) shared_->currentPurged = true;
}

void CHTTPQueue::PurgeTag(int32_t requesterTag) {
  std::lock_guard<std::mutex> guard(shared_->lock);
  std::erase_if(shared_->requests, [requesterTag](const HTTPRequest& r) { return r.requesterTag == requesterTag; });
  std::erase_if(shared_->results, [requesterTag](const HTTPResult& r) { return r.requesterTag == requesterTag; });
  // The busy test matters because an idle worker's current tag is -1, the same value as
  // HTTP_NO_REQUESTER.
  if (shared_->busy && shared_->currentTag == requesterTag) shared_->currentPurged = true;
}

bool CHTTPQueue::HasSession() const { return !shared_->sessionFailed.load(); }

void CHTTPQueue::Shutdown(uint32_t timeoutMs) {
  if (!worker_.joinable()) return;
  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds budget{timeoutMs};
  const Clock::time_point end = Clock::now() + budget;
  // A budget of 2000 ms gives 1500 to drain the queue and 500 to stop; at 500 ms or less there is
  // no time for draining.
  const Clock::time_point drainEnd = budget > kStopReserve ? end - kStopReserve : Clock::now();
  std::unique_lock<std::mutex> guard(shared_->lock);
  // The wait releases the lock so that the worker can go on; requests still queued at the deadline
  // are abandoned.
  shared_->changed.wait_until(guard, drainEnd, [this] { return shared_->requests.empty() && !shared_->busy; });
  shared_->stop = 1;
  shared_->changed.notify_all();
  // The worker sets the flag back to 0 as its last change to the state, so 0 here means that it
  // has ended and the join will be short.
  const bool ended = shared_->changed.wait_until(guard, end, [this] { return shared_->stop.load() == 0; });
  guard.unlock();
  if (ended) {
    worker_.join();
  } else {
    // Never suspended and never freed under it: the worker keeps its own share of the state
    // and ends by itself once its transfer has been aborted.
    KernelWarning("The HTTP worker did not stop within %u ms; it is left to end by itself",
                  static_cast<unsigned>(timeoutMs));
    worker_.detach();
  }
  // Locked again because a detached worker may still use these lists. Whatever it appends later
  // stays in this state, which the next queue does not share.
  guard.lock();
  shared_->requests.clear();
  shared_->results.clear();
}

void HTTPQueueStart() {
  // Does nothing while a queue exists, so a new certificate file takes effect after a shutdown and
  // another start.
  if (!gQueue) gQueue = std::make_unique<CHTTPQueue>();
}

void HTTPSetReplyLimit(uint64_t bytes) { gReplyLimit = bytes; }
uint64_t HTTPGetReplyLimit() { return gReplyLimit; }

void HTTPQueueTrustCertificates(const char* pemFile) { gCaFile = pemFile ? pemFile : ""; }

void HTTPQueueShutdown(uint32_t timeoutMs) {
  if (!gQueue) return;
  gQueue->Shutdown(timeoutMs);
  // The worker is joined or detached by now, so the destructor does not run a second Shutdown.
  gQueue.reset();
}

void HTTPSendURLWithCommand(int32_t requesterTag, const char* url, uint32_t requestId, uint32_t callerValue,
                            uint32_t options) {
  QueueGet(requesterTag, url, requestId, callerValue, options, false);
}

void HTTPSendURLKeepHeaders(int32_t requesterTag, const char* url, uint32_t requestId, uint32_t callerValue,
                            uint32_t options) {
  QueueGet(requesterTag, url, requestId, callerValue, options, true);
}

void HTTPPostData(const void* data, uint32_t length, int32_t requesterTag, const char* host, const char* path,
                  uint32_t requestId, uint32_t callerValue) {
  if (!gQueue) return;
  HTTPRequest request;
  request.url = path ? path : "";
  if (request.url.size() >= HTTP_URL_FIELD) {
    KernelFatalErrorF("Trying to send a URL which is too long:\n%s", CutQuery(request.url).c_str());
  }
  request.host = host ? host : "";
  request.requestId = requestId;
  request.requesterTag = requesterTag;
  request.callerValue = callerValue;
  request.isPost = true;
  if (request.host.size() >= HTTP_URL_FIELD) {
    KernelWarning("Trying to post to a host name which is too long:\n%s", HttpUrlForLog(request.host).c_str());
    request.host.clear();
    // The request is queued all the same, so the caller's polling finds an empty result in its
    // turn instead of waiting for one that does not come.
    request.refused = true;
  } else if (data && length) {
    request.body.assign(static_cast<const char*>(data), length);
  }
  Queue(std::move(request));
}

// Without a queue, out is left untouched.
bool HTTPGetResult(int32_t requesterTag, HTTPResult& out) { return gQueue && gQueue->TakeResult(requesterTag, out); }

void HTTPCancel(int32_t requesterTag, uint32_t requestId) {
  if (gQueue) gQueue->Cancel(requesterTag, requestId);
}

void HTTPCancelRequest(int32_t requesterTag, uint32_t requestId) {
  if (gQueue) gQueue->CancelRequest(requesterTag, requestId);
}

void HTTPPurgeTag(int32_t requesterTag) {
  if (gQueue) gQueue->PurgeTag(requesterTag);
}

bool HTTPIsConnected() { return gQueue && HttpIsNetworkAvailable(); }

void HTTPForgetCookies(const char* host) {
  // The jar is null until the first queue is built, and then there is nothing to forget.
  if (gCookies && host) gCookies->Forget(host);
}

bool HTTPHasSession() { return gQueue && gQueue->HasSession(); }
