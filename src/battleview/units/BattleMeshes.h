#pragma once
// The battle's animation models: the S3F files of the core's and the campaign's ANIM folders,
// registered by name and loaded on first use with their folder as the texture folder.
#include <cstdint>
#include <string>

class CMFrame;

inline constexpr std::uint32_t MAX_BATTLE_MESHES = 128;
inline constexpr std::uint32_t BATTLE_MESH_NAME_SIZE = 32;

struct TBattleMeshRecord {
  CMFrame* model = nullptr;             // owned; null until loaded
  char name[BATTLE_MESH_NAME_SIZE] = {};  // without ".S3F" and without a leading "$"
  std::int32_t value = -1;
  std::uint8_t dollar = 0;              // the file name began with "$"
  std::uint8_t campaign = 0;            // the file lies in the campaign's ANIM folder
};

class CBattleMeshes {
 public:
  CBattleMeshes() = default;
  ~CBattleMeshes();
  CBattleMeshes(const CBattleMeshes&) = delete;
  CBattleMeshes& operator=(const CBattleMeshes&) = delete;

  // The campaign folder the campaign's records load from ("" none).
  void SetCampaignFolder(const char* folder) { mCampaignFolder = folder ? folder : ""; }
  // A record for an ANIM folder's file name ("$TANK.S3F"); null when 128 are registered or
  // the name without its "$" and extension is longer than 31 characters.
  TBattleMeshRecord* Register(const char* fileName, bool campaign);
  std::uint32_t GetCount() const { return mCount; }
  TBattleMeshRecord& GetRecord(std::uint32_t index) { return mRecords[index]; }
  // Frees every loaded model and forgets the records.
  void Clear();

  // The record's model, loaded on first use.
  CMFrame* GetBattleMesh(TBattleMeshRecord& record);
  // Loads the record's model when it holds none: "CORE/ANIM/<name>.S3F", or the campaign's
  // "<campaign>/ANIM/<name>.S3F", with that folder as the texture folder while it loads. A
  // file that gives no model is a fatal report.
  void LoadBattleMesh(TBattleMeshRecord& record);

 private:
  TBattleMeshRecord mRecords[MAX_BATTLE_MESHES];
  std::uint32_t mCount = 0;
  std::string mCampaignFolder;
};
