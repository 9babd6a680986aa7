#pragma once
// CUIRegionMap (TYPE REGIONMAP): the campaign's map of regions, loaded from an image and its
// region file.
#include "ui/UIObject.h"

#include <string>

class CUIRegionMap : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units.
  CUIRegionMap(UIObjectId id, CUIObject* parent, const KernelRect& rect);

  // The map of that name (FILE).
  void Load(const char* file);
  const std::string& GetFile() const { return mFile; }

 private:
  std::string mFile;
};
