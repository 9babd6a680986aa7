#pragma once
// A real HTTP (or HTTPS) server on 127.0.0.1 for tests of network code. Routes are added on
// Server() before Start(); the server listens on a free port in its own thread and is stopped
// by the destructor. Handlers that wait should wait on Released() (set by Release() and by the
// destructor) so that the server always stops.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class CLocalHttpServer {
 public:
  CLocalHttpServer();                                          // plain HTTP
  CLocalHttpServer(const std::string& certPem, const std::string& keyPem);  // HTTPS
  ~CLocalHttpServer();

  httplib::Server& Server() { return *server_; }
  void Start();
  int Port() const { return port_; }
  // "http://127.0.0.1:<port><path>" (https for an HTTPS server).
  std::string Url(const std::string& path) const;
  std::string HostAndPort() const;

  void Release() { released_ = true; }
  bool Released() const { return released_.load(); }
  // Waits up to about `ms` for the flag set by the server's own handlers; false on time-out.
  static bool WaitFor(const std::atomic<bool>& flag, int ms = 10000);

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool https_ = false;
  std::atomic<bool> released_{false};
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedLocalPort();

// A fresh self-signed certificate for 127.0.0.1 and "localhost", with its key, both as PEM.
void MakeSelfSignedCertificate(std::string& certPem, std::string& keyPem);

}  // namespace testsupport
