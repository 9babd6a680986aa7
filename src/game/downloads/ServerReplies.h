#pragma once
// The replies of the game's message server, read from untrusted bytes: the server messages
// (main and private lists), the version check and the award list. Nothing here touches the
// screen; a reply that does not read changes nothing.
//
// A message or version reply begins with a status line that must read 0 ("0", "00" or "-0":
// one or two characters, digits or "-"). A message reply then holds a count line (not used)
// and one JSON object per line; a line that is no object, is marked viewed, lacks a string
// Subject or Text, or whose MessageID is not a string is skipped alone. Subjects and texts
// are shown literally: control characters other than line breaks are removed.
#include "game/Game.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One line of a message reply (without its line break) as a message; none when skipped.
std::optional<TServerMessage> ParseServerMessageLine(const std::string& line, bool fromPrivateList);

// The messages of a whole reply body, in order. A main-list message whose id is in `seenIds`
// is dropped; the id of every main-list message taken is added to `seenIds`. Private messages
// are always taken (the server stops listing them once told they were shown). False, with
// nothing taken, when the status is not 0.
bool ReadServerMessages(const std::string& body, bool fromPrivateList, std::vector<int32_t>& seenIds,
                        std::vector<TServerMessage>& out);

// The version reply: true when it announces a client version above `programVersion` (the
// status 0, then a JSON object with an integer ErrorCode and a hexadecimal string
// clientVersion).
bool IsNewerVersionAnnounced(const std::string& body, uint32_t programVersion);

// The award reply: a leading 0, then a JSON object from its first "{" whose Awards is an
// unsigned number or a decimal string. False (the mask unchanged) otherwise.
bool ReadAwardMask(const std::string& body, uint32_t& mask);

// Text from the server made safe to show: UTF-8 to UTF-16, control characters other than
// line breaks removed.
std::u16string ServerTextForDisplay(const std::string& utf8);
