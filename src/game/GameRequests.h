#pragma once
// The codes other parts leave for the game's next frame, and the ids of the game object's
// server requests (all under one requester tag).
#include <cstdint>

// Pending request codes.
inline constexpr int32_t GAME_REQUEST_NONE = 0;
inline constexpr int32_t GAME_REQUEST_SIDE0_WON = 1;   // a battle ended: winner + 1
inline constexpr int32_t GAME_REQUEST_SIDE1_WON = 2;
inline constexpr int32_t GAME_REQUEST_LOBBY_CLOSE_ALL = 10;  // back to the lobby, closing every screen
inline constexpr int32_t GAME_REQUEST_LOBBY_KEEP = 11;       // back to the lobby over the open screens
inline constexpr int32_t GAME_REQUEST_CAMPAIGN_VIEW = 0x100;
inline constexpr int32_t GAME_REQUEST_QUIT = 0x200;
inline constexpr int32_t GAME_REQUEST_LANGUAGE = 0x1111;

// The requester tag of the game object's server requests.
inline constexpr int32_t GAME_HTTP_REQUESTER = 0x0C047E47;

// Server request ids.
enum EGameServerRequest : uint32_t {
  GAME_HTTP_CONTENT_LIST = 256,
  GAME_HTTP_PACKAGE = 257,      // a content package's download
  GAME_HTTP_CUSTOM_LIST = 258,  // the custom content list
  GAME_HTTP_MESSAGES = 512,
  GAME_HTTP_PRIVATE_MESSAGES = 513,
  GAME_HTTP_AWARDS = 514,       // the player's award list, asked in the lobby's name
  GAME_HTTP_VERSION = 544,      // the server's information page
};
