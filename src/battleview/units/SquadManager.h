#pragma once
// CSquadManager: the squad meshes and textures of the battle's squad templates. A template's
// mesh (the model its men's batch renderer draws once per man) is loaded on first use from
// the campaign's or the core's unit models, its texture name goes into the battle's squad
// appearance table, and its textures come from the unit texture folder, or from the
// scenario's texture variant folder when that has them.
#include "world/units/SquadAppearance.h"

#include <cstdint>
#include <memory>
#include <string>

class CMSquad;
class CMTexture;
class CSquadModelSet;
class IDirect3DCubeTexture9;

inline constexpr const char* WATER_CUBE_TEXTURE = "water256.dds";

class CSquadManager {
 public:
  // Over the battle's appearance table (its folders, campaign and texture names), which the
  // battle keeps listed for its campaign; the meshes go whenever it is listed again.
  explicit CSquadManager(CSquadAppearance& looks);
  ~CSquadManager();
  CSquadManager(const CSquadManager&) = delete;
  CSquadManager& operator=(const CSquadManager&) = delete;

  // The water's reflection cube: "water256.dds", else "DATA/water256.dds"; null without a
  // device or a file.
  void LoadWaterCube();

  // Loads the template's mesh (level 0) when its slot is empty: the cache-then-source model
  // of its asset, with the unit texture folder as the texture folder. A template without a
  // model file, or whose model shows no texture on a visible frame, is a fatal data error.
  void BuildSquadMeshes(std::uint32_t squadTemplate);
  // The template's mesh, built on first use.
  CMSquad* GetSquadMesh(std::uint32_t squadTemplate);
  // The template's textures for a variant (0: its own): the variant folder's when it has
  // them, each one missing from the unit texture folder (campaign first); null when even that
  // has none.
  void GetUnitTextures(std::uint32_t squadTemplate, std::uint32_t variant, CMTexture*& texture,
                       CMTexture*& damaged);
  // Gives a unit's model set a renderer over the template's mesh (built when its slot is
  // empty) and the textures of the variant; the damaged one is kept for the template. False
  // when the template has no mesh.
  bool SetupSquadRenderer(CSquadModelSet& set, std::uint32_t squadTemplate, std::uint32_t variant);
  // The model set wears the variant's textures again.
  void ApplyUnitTextures(CSquadModelSet& set, std::uint32_t variant);
  // The damaged texture last given to the template's renderers.
  CMTexture* GetTexture(std::uint32_t squadTemplate) const;
  // Frees every mesh and forgets the damaged textures.
  void FreeAll();
  std::uint32_t GetLoadedCount() const;

 private:
  // The texture of that name in the folder under the campaign's copy, else the core's; null
  // when neither has the file (a .TGA name also finds its .DDS and back).
  CMTexture* FindUnitTexture(const std::string& folder, const std::string& name) const;

  void FollowListing();

  CSquadAppearance& mLooks;
  std::uint32_t mListing = 0;
  std::unique_ptr<CMSquad> mMeshes[MAX_SQUAD_APPEARANCES];
  CMTexture* mDamaged[MAX_SQUAD_APPEARANCES] = {};
  IDirect3DCubeTexture9* mWaterCube = nullptr;
};
