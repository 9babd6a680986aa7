// A server's reply as the transfer hands it over, without a network: the input's lines up to
// the first empty one are header lines (status, Content-Length, Set-Cookie, Location ...), the
// rest is body, in pieces. The sink never sees more than the limit, nor a redirect's body, and
// a host's cookie jar never grows past its cap.
#include "FuzzSupport.h"

#include "platform/http/HttpReply.h"

#include <algorithm>
#include <string>

namespace {

class CCountingSink : public IHttpTransferSink {
 public:
  bool OnBody(const char*, size_t size) override {
    received += size;
    return true;
  }
  bool ShouldAbort() override { return false; }
  uint64_t received = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CHttpCookieJar jar;
  CCountingSink sink;
  HttpExchange x;
  x.cookies = &jar;
  x.sink = &sink;
  x.host = "server.example";
  x.keepHeaders = true;
  x.maxBody = 4096;
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find('\n', at);
    end = end == std::string::npos ? input.size() : end + 1;
    const std::string line = input.substr(at, end - at);
    at = end;
    x.HeaderLine(line.data(), line.size());
    if (line == "\n" || line == "\r\n") break;
  }
  while (at < input.size()) {
    const size_t piece = std::min<size_t>(700, input.size() - at);
    if (x.BodyData(input.data() + at, piece) != piece) break;
    at += piece;
  }
  if (sink.received > x.maxBody) fuzzsupport::Fault("the sink saw more than the limit");
  if ((x.redirect || x.status < 200) && sink.received != 0) fuzzsupport::Fault("a body the caller may not see");
  if (jar.CookiesOf("server.example", 0).size() > HTTP_COOKIES_PER_HOST) fuzzsupport::Fault("the jar grew past its cap");
  return 0;
}
