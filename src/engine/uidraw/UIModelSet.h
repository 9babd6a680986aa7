#pragma once
// CMUIModelSet: the UI's models seam over the engine. A model file is loaded once (through its
// S4F cache) with its textures from the model's own folder; drawing it flushes the UI's quad
// batch, draws the model posed at its time in the panel's rectangle through the UI's
// perspective camera, on a depth buffer cleared there, and hands the device back to the batch.
#include "ui/seams/UIModels.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C3DTxtLoader;
class CMUIDeviceRenderer;

class CMUIModelSet : public CUIModels {
 public:
  explicit CMUIModelSet(CMUIDeviceRenderer& renderer);
  ~CMUIModelSet() override;
  CMUIModelSet(const CMUIModelSet&) = delete;
  CMUIModelSet& operator=(const CMUIModelSet&) = delete;

  uint32_t LoadModel(const char* path) override;
  // The model's animation loops: 30 frames a second over its frame count.
  void DrawModel(uint32_t model, const KernelRect& rect, float seconds) override;

  const C3DTxtLoader* GetModel(uint32_t model) const;

 private:
  CMUIDeviceRenderer& mRenderer;
  std::vector<std::unique_ptr<C3DTxtLoader>> mModels;
  std::map<std::string, uint32_t> mByPath;  // upper-cased paths
};
