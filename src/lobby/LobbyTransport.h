#pragma once
// How the lobby's requests reach the server: the program's HTTP queue, or a recorder in tests.
#include "kernel/net/HTTPQueue.h"
#include "lobby/LobbyRequests.h"

class CLobbyTransport {
 public:
  virtual ~CLobbyTransport() = default;
  virtual void Send(const TLobbyCall& call) = 0;
  // Drops the tag's queued and running requests and untaken results.
  virtual void Purge(int32_t requesterTag) = 0;
  virtual bool TakeResult(int32_t requesterTag, HTTPResult& out) = 0;
  // Whether requests can be sent at all (a network and a queue with its session).
  virtual bool IsConnected() = 0;
  // Forgets the session cookies of the server at `address` ("https://host[:port]").
  virtual void ForgetCookies(const std::string& address) = 0;
};

// The program's HTTP queue.
class CLobbyHttpTransport final : public CLobbyTransport {
 public:
  void Send(const TLobbyCall& call) override;
  void Purge(int32_t requesterTag) override { HTTPPurgeTag(requesterTag); }
  bool TakeResult(int32_t requesterTag, HTTPResult& out) override { return HTTPGetResult(requesterTag, out); }
  bool IsConnected() override { return HTTPIsConnected() && HTTPHasSession(); }
  void ForgetCookies(const std::string& address) override;
};

// The host name of "scheme://host[:port][/path]", lower case.
std::string LobbyAddressHost(const std::string& address);
