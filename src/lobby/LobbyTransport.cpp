#include "lobby/LobbyTransport.h"

void CLobbyHttpTransport::Send(const TLobbyCall& call) {
  if (call.post) {
    HTTPPostData(call.body.data(), static_cast<uint32_t>(call.body.size()), call.requesterTag, call.host.c_str(),
                 call.url.c_str(), call.id, 0);
  } else if (call.keepHeaders) {
    HTTPSendURLKeepHeaders(call.requesterTag, call.url.c_str(), call.id, 0, 0);
  } else {
    HTTPSendURLWithCommand(call.requesterTag, call.url.c_str(), call.id, 0, 0);
  }
}
