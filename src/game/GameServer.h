#pragma once
// The requests the game object queues at start-up under its requester tag: the server's
// information page (the version check), the main server messages, the content list and the
// player's award list. They go to the content address of the product configuration; while it
// names none, nothing is asked.
#include <cstdint>
#include <string>
#include <vector>

class CProductConfig;

struct TGameServerRequest {
  uint32_t id;
  std::string url;
};

std::vector<TGameServerRequest> GameStartupRequests(const CProductConfig& config);

// The address that tells the server a private message has been shown; "" without one.
std::string GameMessageViewedUrl(const CProductConfig& config, int32_t messageId);
