#include "game/achievements/Achievements.h"

#include "data/ParserLine.h"
#include "game/files/GameUserFile.h"
#include "kernel/files/KernelPath.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "shell/core/ShellServices.h"

#include <cstring>
#include <utility>

namespace {

constexpr const char* kTag = "ACH";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A record name becomes a file name: one component of letters, digits, "_", ".", "-" and
// blanks, never "..".
bool IsRecordName(const std::string& name) {
  if (name.empty() || !KernelIsPlainFileName(name.c_str())) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '_' && c != '.' && c != '-' && c != ' ') return false;
  }
  return true;
}

// Whether the line the key is written on reads back as the same key.
bool ReadsBack(const std::string& key) {
  if (key.empty() || key.size() >= ACHIEVEMENT_KEY_SIZE) return false;
  if (IsBlank(key.front()) || IsBlank(key.back())) return false;
  return key.find_first_of(std::string("\n\r\0", 3)) == std::string::npos && key.find("//") == std::string::npos;
}

// At most 64 characters of a text for one line of the log, control characters shown as "?".
std::string OneLine(const std::string& text) {
  std::string shown = text.substr(0, 64);
  for (char& c : shown) c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return shown;
}

bool IsTag(const char* text, std::size_t length) {
  const std::size_t size = std::strlen(kTag);
  if (length != size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    if (KernelFoldCase(static_cast<unsigned char>(text[i])) != KernelFoldCase(static_cast<unsigned char>(kTag[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string CAchievements::MakeKey(const char* scenarioPath, const char* function) {
  std::string path = scenarioPath ? scenarioPath : "";
  KernelFixSlashes(path.data());
  // Room for any path that can still make a key; a longer one is cut and refused by Add.
  char shortened[ACHIEVEMENT_KEY_SIZE + 1];
  ShortenDocumentsPath(path.c_str(), shortened, sizeof shortened);
  return std::string(shortened) + "#" + (function ? function : "");
}

std::string CAchievements::FileName(const std::string& name) { return "SAVES/" + name + ".ach"; }

std::vector<std::string> CAchievements::ReadKeys(const char* text, std::size_t length) {
  std::vector<std::string> keys;
  if (!text) return keys;
  // Line by line rather than through the data-file reader, which refuses a whole file for one
  // line longer than its data texts: a record keeps every key it can.
  const char* p = text;
  const char* end = text + length;
  while (p < end) {
    const char* line = nullptr;
    uint32_t size = 0;
    p = ParserReadPhysicalLine(p, end, line, size);
    std::size_t tag = 0;
    while (tag < size && !IsBlank(line[tag])) ++tag;
    if (!IsTag(line, tag)) continue;
    std::size_t start = tag;
    while (start < size && IsBlank(line[start])) ++start;
    // What the next save could not write back the same (a "#" line keeps "://") is skipped
    // too.
    std::string key(line + start, size - start);
    if (ReadsBack(key)) keys.push_back(std::move(key));
  }
  return keys;
}

std::string CAchievements::WriteKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += std::string(kTag) + " " + key + "\n";
  return text;
}

bool CAchievements::Load(const char* name, const char* formerName) {
  mKeys.clear();
  mName.clear();
  const std::string wanted = name ? name : "";
  if (wanted.size() >= ACHIEVEMENT_RECORD_NAME_SIZE || !IsRecordName(wanted)) {
    KernelWarning("The achievement record name \"%s\" is refused: not a plain file name of at most %u characters",
                  OneLine(wanted).c_str(), static_cast<unsigned>(ACHIEVEMENT_RECORD_NAME_SIZE - 1));
    return false;
  }
  mName = wanted;
  const std::string former = formerName ? formerName : "";
  std::vector<char> bytes;
  if (GameReadUserFile(FileName(mName).c_str(), bytes) ||
      (former.size() < ACHIEVEMENT_RECORD_NAME_SIZE && IsRecordName(former) &&
       GameReadUserFile(FileName(former).c_str(), bytes))) {
    mKeys = ReadKeys(bytes.data(), bytes.size());
  }
  return true;
}

bool CAchievements::Has(const char* scenarioPath, const char* function) const {
  const std::string key = MakeKey(scenarioPath, function);
  for (const std::string& kept : mKeys) {
    if (KernelStricmp(kept.c_str(), key.c_str()) == 0) return true;
  }
  return false;
}

bool CAchievements::Add(const char* scenarioPath, const char* function) {
  const std::string key = MakeKey(scenarioPath, function);
  if (!ReadsBack(key)) {
    KernelWarning("The achievement %s... cannot be recorded: its key would not read back", OneLine(key).c_str());
    return false;
  }
  mKeys.push_back(key);
  return true;
}

void CAchievements::AddMet(const char* scenarioPath, const char* function, std::uint32_t slot) {
  if (!Add(scenarioPath, function) || !mMark) return;
  char scenario[KERNEL_MAX_PATH];
  KernelSplitPath(scenarioPath ? scenarioPath : "", scenario, nullptr, nullptr);
  mMark(scenario, slot);
}

bool CAchievements::Save() {
  if (mName.empty()) {
    if (mKeys.empty()) return true;
    KernelWarning("No achievement record is loaded: %u met achievements are not kept",
                  static_cast<unsigned>(mKeys.size()));
    return false;
  }
  const std::string file = FileName(mName);
  if (!GameWriteUserFile(file.c_str(), WriteKeys(mKeys))) {
    KernelWarning("The achievement record %s could not be written", file.c_str());
    return false;
  }
  return true;
}
