/*
 * Hands each call to the HTTP queue function that suits its method and header needs, and cuts a
 * server address down to the host name its cookies are filed under.
 */
#include "lobby/LobbyTransport.h"

void CLobbyHttpTransport::Send(const TLobbyCall& call) {
  // Tested first, so `keepHeaders` has an effect on a GET only.
  if (call.post) {
    HTTPPostData(call.body.data(), static_cast<uint32_t>(call.body.size()), call.requesterTag, call.host.c_str(),
                 call.url.c_str(), call.id, 0);
  } else if (call.keepHeaders) {
    HTTPSendURLKeepHeaders(call.requesterTag, call.url.c_str(), call.id, 0, 0);
  } else {
    HTTPSendURLWithCommand(call.requesterTag, call.url.c_str(), call.id, 0, 0);
  }
}

void CLobbyHttpTransport::ForgetCookies(const std::string& address) {
  HTTPForgetCookies(LobbyAddressHost(address).c_str());
}

std::string LobbyAddressHost(const std::string& address) {
  const size_t scheme = address.find("://");
  std::string host = address.substr(scheme == std::string::npos ? 0 : scheme + 3);
  host = host.substr(0, host.find('/'));
  // "[::1]:80" keeps its brackets, as the cookie jar names such a host.
  const size_t close = host.rfind(']');
  const size_t colon = host.rfind(':');
  // Only a colon after the bracket starts a port: "[::1]:80" loses ":80", while the last colon of
  // "[::1]" lies before the bracket and stays.
  if (colon != std::string::npos && (close == std::string::npos || colon > close)) host.resize(colon);
  for (char& c : host) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return host;
}
