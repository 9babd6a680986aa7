/*
 * Walks each screen's object tree depth first, formats one line per object and sorts the lines by
 * id under a header.
 */
#include "tools/files/UIDump.h"

#include "ui/manager/UIManager.h"
#include "ui/files/UITypeFactories.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The id is kept as a number beside the text so that 9 sorts before 10.
struct TLine {
  int32_t id;
  std::string text;
};

void Collect(CUIObject* object, int32_t level, std::vector<TLine>& lines) {
  const KernelRect& r = object->GetRect();
  char text[256];
  std::snprintf(text, sizeof text, "%d %s %s %s %d %d %d %d %d", object->GetId().value, object->GetName(),
                UITypeName(object->GetTypeId()), object->GetParent() ? object->GetParent()->GetName() : "-", level,
                r.left, r.top, r.right, r.bottom);
  lines.push_back(TLine{object->GetId().value, text});
  // Children get the same level, since it belongs to the screen and not to the depth in the tree.
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    Collect(child, level, lines);
  }
}

}  // namespace

std::string DumpUIObjects(CUIManager& manager) {
  std::vector<TLine> lines;
  for (int32_t i = 0; i < manager.GetScreenCount(); ++i) {
    TUIScreenRecord* record = manager.GetScreenRecord(i);
    Collect(record->root.get(), record->level.value, lines);
  }
  // Stable, so that objects sharing an id stay in the order of the walk.
  std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) { return a.id < b.id; });
  std::string out = "# id name type parent level left top right bottom\n";
  for (const TLine& line : lines) out += line.text + "\n";
  return out;
}
