/*
 * Builds the byte strings that stand for a play-by-mail game and takes a running game's string
 * apart again. The text bodies are plain concatenations of tag and payload, with the challenger
 * appended for new games. PackTurnBody compresses a turn behind its header, tests the blob and
 * falls back to a lower level; UnpackTurnBody reverses this and checks the lengths before using
 * them. Both rely on an entry text without a NUL, because the first NUL after the tag marks where
 * the blob begins.
 */
#include "lobby/LobbyBodies.h"

#include "kernel/hash/KernelHash.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/ZlibRes.h"

#include <json/writer.h>
#include <zlib.h>

#include <cstring>
#include <memory>

std::string WriteCompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["commentStyle"] = "None";
  std::string text = Json::writeString(builder, value);
  // JSON writes a line feed inside a string value as an escape, so this removes raw ones between
  // tokens and leaves the data intact.
  std::erase(text, '\n');
  return text;
}

std::string WriteMiscData(const TMiscData& data) {
  // Setting a key on a JSON array, string or number is an error in jsoncpp, so anything but an
  // object is replaced by an empty one. The fields set below overwrite skirmish keys of the same
  // name.
  Json::Value object = data.skirmishKeys.isObject() ? data.skirmishKeys : Json::Value(Json::objectValue);
  object["mapName"] = data.mapName;
  if (data.hasMapCRC) {
    char crc[12];
    // Padded to eight digits: 0xBEEF becomes "0000BEEF".
    std::snprintf(crc, sizeof crc, "%08X", data.mapCRC);
    object["mapCRC"] = crc;
  }
  object["coop"] = data.coop;
  if (!data.comment.empty()) object["comment"] = data.comment;
  return WriteCompactJson(object);
}

TLobbyBodyCheck CheckLobbyBody(const std::string& body) {
  TLobbyBodyCheck check;
  check.fileSize = static_cast<uint32_t>(body.size());
  check.crc32 = CRC32(body.data(), check.fileSize);
  return check;
}

namespace {

// Side 1 and login "player" give "?1=player". The login is not escaped and runs to the end of the
// body.
std::string ChallengerSuffix(int32_t sideIndex, const std::string& login) {
  std::string suffix = "?";
  suffix += std::to_string(sideIndex);
  suffix += '=';
  suffix += login;
  return suffix;
}

}  // namespace

std::string MakeNewGameBody(const std::string& entryText, int32_t sideIndex, const std::string& login) {
  return LOBBY_TAG_NEWGAME + entryText + ChallengerSuffix(sideIndex, login);
}

std::string MakeNewSkirmishBody(const std::string& settingsJson, int32_t sideIndex, const std::string& login) {
  // The line feed before the '?' must already be in settingsJson; WriteCompactJson strips line
  // feeds, so its bare result lacks it.
  return LOBBY_TAG_NEWSKIRMISH + settingsJson + ChallengerSuffix(sideIndex, login);
}

std::string MakeKickBody(const std::string& turnPlayer) { return LOBBY_TAG_KICKING + turnPlayer; }

namespace {

// One level: the blob behind the header, the room grown while zlib runs out. False on any
// other zlib result.
bool CompressTurn(std::string& body, size_t headerLength, const void* turn, uint32_t turnLength, int level,
                  uint32_t& room) {
  for (;;) {
    body.resize(headerLength + room);
    // The room includes the header, so zlib gets the rest. PackTurnBody makes the room larger than
    // the header beforehand, which keeps this subtraction from wrapping.
    const uint32_t blobLength = ZlibRes::Compress(turn, body.data() + headerLength, turnLength,
                                                  room - static_cast<uint32_t>(headerLength), level);
    const int32_t result = ZlibRes::GetLastResult();
    if (result == Z_OK) {
      body.resize(headerLength + blobLength);
      return true;
    }
    // Only a full buffer is worth another try, and the second test stops the room from wrapping
    // past 32 bits. The room is a reference, so the next level starts from the size reached here.
    if (result != Z_BUF_ERROR || room > UINT32_MAX - LOBBY_TURN_ROOM_STEP) return false;
    room += LOBBY_TURN_ROOM_STEP;
  }
}

}  // namespace

bool PackTurnBody(const std::string& entryText, const void* turn, uint32_t turnLength, std::string& body,
                  TTurnPackReport* report, const TurnBlobTest& test) {
  // The NUL is appended as a char and therefore counts in header.size(); a "\0" literal would
  // append nothing.
  const std::string header = std::string(LOBBY_TAG_RUNNING) + entryText + '\0';
  uint32_t room = LOBBY_TURN_ROOM;
  // The room offered to zlib must at least hold the header.
  while (room <= header.size() + ZlibRes::BLOB_HEADER_SIZE) room += LOBBY_TURN_ROOM_STEP;
  const auto passes = [&](const std::string& packed) {
    const void* blob = packed.data() + header.size();
    const auto length = static_cast<uint32_t>(packed.size() - header.size());
    return test ? test(blob, length) : ZlibRes::TestCompressedData(blob, length);
  };
  // A level 9 blob that fails the test is treated like a zlib error: the body is reset to the bare
  // header and packed at level 6.
  for (const int level : {9, 6}) {
    body.assign(header);
    if (CompressTurn(body, header.size(), turn, turnLength, level, room) && passes(body)) {
      if (report) *report = {level, room};
      return true;
    }
    if (level == 9) KernelDebugPrint("SendTurn::Failed to compress data with level 9: %u\n", turnLength);
  }
  KernelDebugPrint("SendTurn::Failed to compress data correctly: %u\n", turnLength);
  // A failed pack leaves an empty body, not a header with a rejected blob.
  body.clear();
  return false;
}

// Both outputs are emptied first and filled only at the end, so every result but Ok leaves them
// empty. The tag is skipped without being compared, so the caller has to know which kind of body
// it holds.
ETurnUnpack UnpackTurnBody(const void* body, size_t length, std::string& entryText, std::vector<uint8_t>& turn) {
  const auto* bytes = static_cast<const uint8_t*>(body);
  entryText.clear();
  turn.clear();
  if (!bytes || length < LOBBY_TAG_SIZE) return ETurnUnpack::NoEntryEnd;
  const void* nul = std::memchr(bytes + LOBBY_TAG_SIZE, 0, length - LOBBY_TAG_SIZE);
  if (!nul) return ETurnUnpack::NoEntryEnd;
  // With entry "ABC" the tag fills bytes 0 to 7, the entry 8 to 10 and the NUL is byte 11: the
  // blob starts at 12, and the entry length below is 12 - 1 - 8 = 3.
  const size_t blobStart = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes) + 1;
  const size_t blobLength = length - blobStart;
  if (blobLength < ZlibRes::BLOB_HEADER_SIZE) return ETurnUnpack::NoSize;
  if (blobLength > UINT32_MAX) return ETurnUnpack::TooLarge;
  const auto blobLength32 = static_cast<uint32_t>(blobLength);
  const uint32_t size = ZlibRes::GetUncompressedSize(bytes + blobStart, blobLength32);
  if (size > LOBBY_TURN_MAX_SIZE || size > ZlibRes::MostInflatedSize(blobLength32)) return ETurnUnpack::TooLarge;
  // Not cleared first: a blob that claims the largest size and breaks off early touches only
  // what it inflated, and the turn is copied out only once it is whole.
  const auto inflated = std::make_unique_for_overwrite<uint8_t[]>(size_t{size} + 1);
  uint32_t produced = 0;
  // One byte more than the claimed size is offered, so a stream that inflates to more than it
  // claims cannot pass as an exact fit. The cap checked above keeps size + 1 from overflowing.
  const int result = ZlibRes::Decompress(bytes + blobStart, inflated.get(), &produced, blobLength32, size + 1);
  if (result != Z_OK || produced != size) return ETurnUnpack::Corrupt;
  entryText.assign(reinterpret_cast<const char*>(bytes + LOBBY_TAG_SIZE), blobStart - 1 - LOBBY_TAG_SIZE);
  turn.assign(inflated.get(), inflated.get() + size);
  return ETurnUnpack::Ok;
}
