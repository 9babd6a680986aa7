#pragma once
// The battle of the drawing passes with an object store of its own: a flat house (its four
// pictures, damaged at 150), a modelled barn (damaged at 150), a wall standing on tile edges
// and a flat fence with no damaged forms. Objects are put on the map by hand; the viewing side
// sees nothing until a test says so.
#include "battle/state/BattleStateAccess.h"
#include "battleview/BattleViewFixture.h"
#include "battleview/objects/MapObjectChoice.h"
#include "battleview/objects/MapObjectPasses.h"
#include "engine/device/Device.h"
#include "engine/models/FrameMesh.h"
#include "engine/maths/Transform.h"
#include "world/content/ObjectManager.h"
#include "world/map/BattleMap.h"

#include <memory>
#include <string>
#include <vector>

namespace battleviewtest {

inline constexpr std::uint32_t kHousePicture = 11;  // then its mask, damaged picture and mask

// A model's mesh that draws one triangle through the device and notes where and with what
// texture it was drawn.
class CNotingMesh : public CMFrameMesh {
 public:
  struct TDraw {
    CMTransform world;
    CMTexture* texture;
  };
  void GetVertexData(const CMTransform&, float, std::uint8_t**, std::uint32_t) override {}
  void Draw(const CMTransform& world, CMTexture* overrideTexture) override {
    draws.push_back({world, overrideTexture});
    const TFlatObjectVertex triangle[3] = {};
    CMDevice::GetSystemDevice()->DrawPrimitiveUP(triangle, 0, FLAT_OBJECT_FVF, 1, sizeof(TFlatObjectVertex));
  }
  // The shadows' pass draws a model's batches flattened: counted.
  void DrawBatches(bool) override { ++batchDraws; }
  void BuildBuffers() override {}
  std::uint32_t GetFaceCount() const override { return 0; }
  CMTexture* GetFaceTexture(std::uint32_t) const override { return nullptr; }
  std::vector<TDraw> draws;
  std::uint32_t batchDraws = 0;
};

class ObjectsFixture : public BattleViewFixture {
 protected:
  ObjectsFixture() {
    objects = std::make_unique<CObjectManager>();
    gObjectManager = objects.get();
    objects->AddSet("T");
    house = objects->AddDefinition("2D_HOUSE");
    house->is2D = 1;
    house->damage = 150;
    for (std::uint32_t t = 0; t < OBJTEX_COUNT; ++t) house->textures[t] = kHousePicture + t;
    barn = objects->AddDefinition("BARN");
    barn->damage = 150;
    barn->model = 1;
    barn->assetsLoaded = 1;
    wall = objects->AddDefinition("2D_WALL");
    wall->is2D = 1;
    wall->damage = 100;
    wall->flagsB = OBJECT_EDGE;
    for (std::uint32_t t = 0; t < OBJTEX_COUNT; ++t) wall->textures[t] = 21 + t;
    fence = objects->AddDefinition("2D_FENCE");
    fence->is2D = 1;
    for (std::uint32_t t = 0; t < OBJTEX_COUNT; ++t) fence->textures[t] = 31 + t;
    view = All();
  }

  // An object at tile point (x, y); its index.
  std::uint32_t Put(CObjectDef* def, float x, float y) {
    EXPECT_NE(map->AddObject(x, y, def), nullptr);
    return map->GetObjectCount() - 1;
  }
  MapObject& Object(std::uint32_t index) { return map->GetObject(index); }

  // The view of the battle's viewing side with `tiles` in view, the eye far off the map.
  TObjectViewInput Input() {
    TObjectViewInput input;
    input.map = map;
    input.tiles = &view;
    input.viewingSide = ScreenState(battle).mViewingSide;
    input.eyeX = -10000.0f;
    input.eyeZ = 10000.0f;
    CBattleDisplay* shown = battle;
    const std::int32_t side = ScreenState(battle).mViewingSide;
    input.tileHidden = [shown, side](std::int32_t x, std::int32_t y) { return shown->IsTileHiddenFrom(x, y, side); };
    return input;
  }

  CObjectDef* house = nullptr;
  CObjectDef* barn = nullptr;
  CObjectDef* wall = nullptr;
  CObjectDef* fence = nullptr;
  CVisibleTiles view;
};

}  // namespace battleviewtest
