/*
 * Turns reply bodies into messages, a yes or no about a newer version, or an award mask. The
 * message and version readers take the first line as the status and go no further unless it is
 * zero; the award reader tests the leading digits itself. Objects then go through one strict JSON
 * parse, and members are fetched by type. No state is kept here: the caller owns the seen ids, the
 * output list and the mask, which are written only after the checks have passed.
 */
#include "game/downloads/ServerReplies.h"

#include "kernel/text/KernelWideText.h"
#include "platform/os/OsText.h"

#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxVersionStatus = 31;

// The next line of `body` from `at` (its "\r" dropped), cut to the longest line read; `at`
// moves past its line break.
std::string NextLine(const std::string& body, size_t& at, size_t limit) {
  const size_t end = std::min(body.find('\n', at), body.size());
  // The limit shortens only the text handed back. `at` is moved by the real line end, so the rest
  // of an overlong line is not read as a line of its own.
  std::string line = body.substr(at, std::min(end - at, limit));
  at = end < body.size() ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool IsZeroStatus(const std::string& status) {
  if (status.empty() || status.size() > 2) return false;
  for (char c : status) {
    if ((c < '0' || c > '9') && c != '-') return false;
  }
  // A lone "-" or "--" gets past the character test and strtol reads it as 0, so a digit is asked
  // for as well.
  return std::strtol(status.c_str(), nullptr, 10) == 0 && status.find_first_of("0123456789") != std::string::npos;
}

bool ParseJsonObject(const char* begin, const char* end, Json::Value& object) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // Text after the object makes the parse fail, so a line holding two objects is refused whole.
  builder["failIfExtra"] = true;
  builder["rejectDupKeys"] = true;
  builder["stackLimit"] = 64;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(begin, end, &object, &errors) && object.isObject();
  } catch (const std::exception&) {
    // The reader throws past its nesting limit: a reply nested that deep is refused like any
    // other broken one.
    object = Json::Value();
    return false;
  }
}

const Json::Value* Member(const Json::Value& object, const char* key) {
  return object.find(key, key + std::strlen(key));
}

bool StringMember(const Json::Value& object, const char* key, std::string& out) {
  const Json::Value* value = Member(object, key);
  if (!value || !value->isString()) return false;
  out = value->asString();
  return true;
}

// A decimal number as the server writes it in a string: leading digits, 0 when none.
long long DecimalOf(const std::string& text) {
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // A number beyond 64 bits sets ERANGE and counts as 0, the same as text without digits.
  return errno == 0 ? value : 0;
}

}  // namespace

std::u16string ServerTextForDisplay(const std::string& utf8) {
  std::u16string shown = OsUtf8ToUtf16(utf8.c_str());
  shown.resize(KernelWStripControls(shown.data()));
  return shown;
}

std::optional<TServerMessage> ParseServerMessageLine(const std::string& line, bool fromPrivateList) {
  Json::Value object;
  if (!ParseJsonObject(line.data(), line.data() + line.size(), object)) return std::nullopt;
  std::string subject, text, viewed, id;
  if (!StringMember(object, "Subject", subject) || !StringMember(object, "Text", text)) return std::nullopt;
  // Viewed may be missing or not a string: the message is then kept. "0" keeps it too, "1" skips
  // it.
  if (StringMember(object, "Viewed", viewed) && DecimalOf(viewed) != 0) return std::nullopt;
  if (!StringMember(object, "MessageID", id)) return std::nullopt;
  TServerMessage message;
  // The cast through uint32_t keeps the low 32 bits: "4294967295" becomes -1.
  message.id = static_cast<int32_t>(static_cast<uint32_t>(DecimalOf(id)));
  message.subject = ServerTextForDisplay(subject);
  message.text = ServerTextForDisplay(text);
  message.fromPrivateList = fromPrivateList;
  return message;
}

bool ReadServerMessages(const std::string& body, bool fromPrivateList, std::vector<int32_t>& seenIds,
                        std::vector<TServerMessage>& out) {
  size_t at = 0;
  if (!IsZeroStatus(NextLine(body, at, kMaxLine))) return false;
  if (!fromPrivateList) NextLine(body, at, kMaxLine);  // the count
  while (at < body.size()) {
    // An object cut short at kMaxLine no longer parses and is skipped; `at` has already moved on,
    // so the loop still ends.
    std::optional<TServerMessage> message = ParseServerMessageLine(NextLine(body, at, kMaxLine), fromPrivateList);
    if (!message) continue;
    if (!fromPrivateList) {
      // Ids are added as they are taken, so a repeat within the same body is dropped as well.
      if (std::find(seenIds.begin(), seenIds.end(), message->id) != seenIds.end()) continue;
      seenIds.push_back(message->id);
    }
    out.push_back(std::move(*message));
  }
  return true;
}

bool IsNewerVersionAnnounced(const std::string& body, uint32_t programVersion) {
  size_t at = 0;
  if (!IsZeroStatus(NextLine(body, at, kMaxVersionStatus))) return false;
  Json::Value object;
  if (!ParseJsonObject(body.data() + at, body.data() + body.size(), object)) return false;
  const Json::Value* error = Member(object, "ErrorCode");
  std::string version;
  if (!error || !error->isIntegral() || !StringMember(object, "clientVersion", version)) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long announced = std::strtoull(version.c_str(), &end, 16);
  if (errno != 0 || end == version.c_str()) return false;
  // The announced number stays 64 bits wide, so "100000000" counts as newer instead of wrapping to
  // 0.
  return announced > programVersion;
}

bool ReadAwardMask(const std::string& body, uint32_t& mask) {
  const size_t brace = body.find('{');
  if (brace == std::string::npos) return false;
  size_t digits = 0;
  while (digits < brace && body[digits] >= '0' && body[digits] <= '9') ++digits;
  if (digits == 0 || std::strtoull(body.substr(0, digits).c_str(), nullptr, 10) != 0) return false;
  Json::Value object;
  if (!ParseJsonObject(body.data() + brace, body.data() + body.size(), object)) return false;
  const Json::Value* awards = Member(object, "Awards");
  if (!awards) return false;
  if (awards->isUInt()) {
    mask = awards->asUInt();
    return true;
  }
  if (!awards->isString()) return false;
  const std::string text = awards->asString();
  // Ten digits hold 4294967295, the largest mask, and cannot overflow strtoull; "4294967296"
  // passes here and is refused by the range check below.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value > 0xFFFFFFFFull) return false;
  mask = static_cast<uint32_t>(value);
  return true;
}
