#pragma once
// What the battle map asks of the battle that holds it: the screen's modes and turn, the
// campaign and scenario it was loaded for, the scene it lights, the units its state names.
// The battle puts its host into the battle context; without one (tools, tests, the map
// alone) every answer is the neutral one below.
#include <cstdint>

class CBattleMap;
class CBattleTextManager;
class CParserChunk;
struct CLightingSettings;

class CMapHost {
 public:
  virtual ~CMapHost() = default;

  // Preview or editor mode of the battle screen: the map then keeps its achievement goals,
  // and lighting changes show the scenario's first turn.
  virtual bool IsPreviewOrEditor() const { return false; }
  // The battle's half-turn counter.
  virtual std::int32_t GetCurrentTurn() const { return 0; }
  // Degrees by which the scene's lights are turned about the vertical.
  virtual float GetLightRotation() const { return 0.0f; }
  // The campaign's folder ("" for none) and the scenario's name as the battle was set up.
  virtual const char* GetCampaignFolder() const { return ""; }
  virtual const char* GetScenarioName() const { return ""; }
  // Set while the map is the skirmish map packed into a save (no file checksum, no tiles).
  virtual bool IsSkirmishMap() const { return false; }

  // The editor's quarter turns, by which a placed tile's cells are laid out.
  virtual std::int32_t GetEditorRotation() const { return 0; }
  // A tile was placed: what the battle draws of the map is out of date.
  virtual void RefreshMapDisplay() {}

  // The current light set goes to the scene; the fill colour to the one-colour texture.
  virtual void ApplySceneLights(const CLightingSettings& /*lighting*/) {}
  virtual void SetFillColour(std::uint32_t /*rgb*/) {}

  // The battle's rain setting, kept in the map file.
  virtual std::int32_t GetRain() const { return 0; }
  virtual void SetRain(std::int32_t /*rain*/) {}
  // A "[PLUGIN]" chunk of the map file, for the plug-ins.
  virtual void ReadPluginChunk(CParserChunk& /*chunk*/) {}

  // The squad textures a scenario may choose for a squad template: the index of a texture
  // by name (0, the default, for none) and the name of an index (null for none).
  virtual std::uint8_t FindSquadTexture(const char* /*name*/) { return 0; }
  virtual const char* GetSquadTextureName(std::uint8_t /*index*/) { return nullptr; }

  // The battle's texts and markers, whose scenario markers the map file keeps; null for none.
  virtual CBattleTextManager* GetTextManager() { return nullptr; }
  // After the map's state is read: the occupants and wrecks of the tiles from the units.
  virtual void RelinkTileUnits(CBattleMap& /*map*/) {}
};

// The host of the installed battle context (world/BattleContext.h), or the neutral one.
CMapHost& GetMapHost();
