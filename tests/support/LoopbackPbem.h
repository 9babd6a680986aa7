#pragma once
// The loopback play-by-mail server for a test: started on a free port of 127.0.0.1, the
// lobby's configured address (SALIENT_TEST_SERVER) pointing at it and the program's HTTP queue
// running, all for the life of the object. Only tests that link the server include this.
#include "kernel/net/HTTPQueue.h"
#include "support/ScopedEnv.h"
#include "tools/pbem/PbemServer.h"

#include <memory>

namespace testsupport {

class CLoopbackPbem {
 public:
  // False when the server could not listen.
  bool Start() {
    if (!server.Start()) return false;
    mAddress = std::make_unique<ScopedEnv>("SALIENT_TEST_SERVER", server.Address().c_str());
    HTTPQueueStart();
    mQueue = true;
    return true;
  }
  ~CLoopbackPbem() {
    if (mQueue) HTTPQueueShutdown(5000);
    server.Stop();
  }

  pbem::CPbemServer server{"SALIENT_pc"};

 private:
  ScopedEnv mProxy{"no_proxy", "127.0.0.1,localhost"};
  std::unique_ptr<ScopedEnv> mAddress;
  bool mQueue = false;
};

}  // namespace testsupport
