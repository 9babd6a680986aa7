#pragma once
// The product configuration, read at start-up from "CORE/PRELOAD.DAT" (stored form in
// shell/PreloadFile.h). Its text names:
//   PRODUCT     the product name (11 characters at most), which gives the product tag
//   SYSNAME     the system name (11 characters at most): the folder under "My Games", the
//               window's title and the name the single-instance lock is taken under
//   NOPOSTFIX   present: the tag is the product name alone, else the name with "_pc"
//   METRICSURL  the base address of the usage-metrics service, "https://host[:port]/path"
//   FEEDHOST    the host the error log is uploaded to, "https://host[:port]"
//   MESSAGEHOST the base address of the server messages, the version check and the award
//               list, "https://host[:port][/path]"
//   CONTENTHOST the base address of the content list and the packages, the same form
//   CONTENTNAME the folder of the product's content on the content host (one plain name;
//               the product tag when absent)
//   PBEMURL     the play-by-mail server, "https://host[:port]" (its scripts lie under "/KVOT2")
// The server keys are ours; without them (as in the shipped data) nothing is sent. Their
// lines begin with "#" so that "://" is not read as the start of a comment. A message or
// content host must be HTTPS; plain HTTP is taken only for a loopback address, and any other
// value is left out with a warning.
#include <cstdint>

inline constexpr const char* PRODUCT_CONFIG_FILE = "CORE/PRELOAD.DAT";
inline constexpr uint32_t PRODUCT_NAME_SIZE = 12;    // 11 characters and the terminator
inline constexpr uint32_t PRODUCT_TAG_SIZE = 16;     // 15 characters and the terminator
inline constexpr uint32_t PRODUCT_FOLDER_SIZE = 32;  // "My Games/" and the system name
inline constexpr uint32_t PRODUCT_HOST_SIZE = 256;

class CProductConfig {
 public:
  // Reads the configuration file; false when it is missing, shorter than 5 bytes, not of
  // the stored form, or lacks PRODUCT or SYSNAME. A failed read leaves every field empty.
  bool Read(const char* path = PRODUCT_CONFIG_FILE);
  // Parses the configuration's text (what Read does once the file is decoded).
  bool ReadText(const char* text, uint32_t length);
  void Free();
  bool IsRead() const { return mUserFolder[0] != 0; }

  char mUserFolder[PRODUCT_FOLDER_SIZE] = {};   // "My Games/<system name>"
  char mProductName[PRODUCT_NAME_SIZE] = {};
  char mProductTag[PRODUCT_TAG_SIZE] = {};
  char mGameProductTag[PRODUCT_TAG_SIZE] = {};  // the copy the game flow reads
  char mSystemName[PRODUCT_NAME_SIZE] = {};
  char mMetricsUrl[PRODUCT_HOST_SIZE] = {};
  char mFeedHost[PRODUCT_HOST_SIZE] = {};
  char mMessageHost[PRODUCT_HOST_SIZE] = {};
  char mContentHost[PRODUCT_HOST_SIZE] = {};
  char mContentName[PRODUCT_NAME_SIZE * 4] = {};
  char mLobbyUrl[PRODUCT_HOST_SIZE] = {};
};

// Whether a configured server address may be used: "https://" and a host, or "http://" on
// 127.0.0.1 or localhost, with no blank, control character, query or user part.
bool IsProductServerAddress(const char* address);

// The one configuration, made on first use.
CProductConfig& ProductConfig();
