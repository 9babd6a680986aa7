/*
 * Edits the battle's text markers in answer to panel events. For an edit, OnCommand settles a move
 * in progress, finds the marker by the id in mCurrent, lets a helper change it, marks the scenario
 * unsaved and calls Refresh, which copies the marker into the controls and measures its text
 * again. Markers live in the battle's text manager and their words in the string store, linked by
 * tag, so new words reach a marker through SetTextTag. Saved strings of deleted markers wait in
 * mRemovedTexts until a save asks for them.
 */
#include "editor/panels/TextMarkerPanel.h"

#include "battle/BattleDisplay.h"
#include "data/CampPackageManager.h"
#include "data/StringStore.h"
#include "editor/panels/EditorPanelText.h"
#include "editor/EditorTextTags.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/widgets/UIListBox.h"
#include "ui/widgets/UIText.h"
#include "world/map/BattleTextManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPaletteSize = std::size(MARKER_PALETTE);

// The text manager can hold entries with lower ids too; they are passed over when markers are
// listed, numbered or made current.
bool IsEditorMarker(const TBattleText& entry) { return entry.id >= FIRST_SCENARIO_MARKER_ID; }

bool IsOwnTag(const char* tag) { return CBattleDisplay::IsTextTagOf(tag, MARKER_TAG_PREFIX); }

CKString Narrowed(const char* text) { return CKString(text ? text : ""); }

}  // namespace

// The pointer leads into the manager's own entries, so fetch it again after a marker is added or
// removed. The starting mCurrent of -1 fails the range check and gives null, as does an id whose
// entry has gone.
TBattleText* CTextMarkerPanel::Current() {
  CBattleTextManager* texts = mContext.battle.GetTextManager();
  if (!texts || mCurrent < FIRST_SCENARIO_MARKER_ID) return nullptr;
  for (std::uint32_t i = 0; i < texts->GetCount(); ++i) {
    if (texts->GetEntry(i).id == mCurrent) return &texts->GetEntry(i);
  }
  return nullptr;
}

void CTextMarkerPanel::SetMovePosition(const float (&position)[3]) {
  std::memcpy(mMovePosition, position, sizeof mMovePosition);
}

// Writes to whichever marker is current now, so a move must end before mCurrent changes. If the
// marker has gone the move simply stops, and without a move nothing is written, so calling this
// again is harmless.
void CTextMarkerPanel::EndMove() {
  if (!mMoving) return;
  if (TBattleText* marker = Current()) std::memcpy(marker->position, mMovePosition, sizeof marker->position);
  mMoving = 0;
}

void CTextMarkerPanel::NewMarker() {
  CBattleTextManager* texts = mContext.battle.GetTextManager();
  if (!texts) return;
  // Ends as one more than the highest marker id, in whatever order the entries stand: ids 1004 and
  // 1000 give 1005. Gaps are not filled.
  std::int32_t id = FIRST_SCENARIO_MARKER_ID;
  for (std::uint32_t i = 0; i < texts->GetCount(); ++i) {
    if (IsEditorMarker(texts->GetEntry(i)) && texts->GetEntry(i).id >= id) id = texts->GetEntry(i).id + 1;
  }
  const std::uint32_t before = texts->GetCount();
  const float nowhere[3] = {-1.0f, -1.0f, -1.0f};
  texts->ShowLiteralText(nowhere, u"", 0, MARKER_NEW_COLOUR, 0.0f, -1, id);
  // An unchanged count is how a full manager shows here. mCurrent then keeps its value; otherwise
  // the new entry is the one at index `before`.
  if (texts->GetCount() == before) {
    KernelWarning("No room for another text marker");
    return;
  }
  // A scenario marker: kept by the map file with its string tag once it has one.
  texts->GetEntry(before).flags = 0;
  mCurrent = id;
}

// Clearing mCurrent first lets the loop stop at its first match. If NewMarker finds no room
// either, it stays -1 and Refresh ends after showing the screen.
void CTextMarkerPanel::MakeFirstCurrent() {
  mCurrent = -1;
  if (CBattleTextManager* texts = mContext.battle.GetTextManager()) {
    for (std::uint32_t i = 0; i < texts->GetCount() && mCurrent < 0; ++i) {
      if (IsEditorMarker(texts->GetEntry(i))) mCurrent = texts->GetEntry(i).id;
    }
  }
  if (mCurrent < 0) NewMarker();
}

// A string under a shared tag is left alone, since other markers may show it. Call this while the
// marker still carries the old tag, because the tag decides what is removed.
void CTextMarkerPanel::RemoveOwnString(const TBattleText& marker) {
  if (!gStringStore || !IsOwnTag(marker.tag) || !gStringStore->HasString(marker.tag)) return;
  if (gStringStore->HasRuntimeString(marker.tag)) {
    gStringStore->RemoveString(marker.tag);
    return;
  }
  // Saved already: the campaign's table keeps it for the scenario file on the disk until
  // that file is saved without the marker.
  mRemovedTexts.push_back({marker.tag, mContext.battle.State().mSetup.scenarioPath});
}

std::vector<std::string> CTextMarkerPanel::TextsToRemoveOnSave(const std::string& mapPath) const {
  std::vector<std::string> tags;
  const CBattleTextManager* texts = mContext.battle.GetTextManager();
  for (const TRemovedText& removed : mRemovedTexts) {
    if (KernelStricmp(removed.scenarioPath.c_str(), mapPath.c_str()) != 0) continue;
    bool used = false;
    for (std::uint32_t i = 0; texts && i < texts->GetCount() && !used; ++i)
      used = KernelStricmp(texts->GetEntry(i).tag, removed.tag.c_str()) == 0;
    // A string dropped by one marker may since have been picked for another, so a tag still in use
    // is held back from removal.
    if (!used) tags.push_back(removed.tag);
  }
  return tags;
}

void CTextMarkerPanel::FillLists(TBattleText& marker) {
  CUIManager& ui = mContext.ui;
  CBattleTextManager* texts = mContext.battle.GetTextManager();
  if (auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdTextMarkerMarkerList")); list && texts) {
    list->Clear();
    std::int32_t selected = -1;
    for (std::uint32_t i = 0; i < texts->GetCount(); ++i) {
      const TBattleText& entry = texts->GetEntry(i);
      if (!IsEditorMarker(entry)) continue;
      CKString text, tooltip;
      text.Format("%d (%S)", entry.id, entry.tag);
      tooltip.Format("%s: %d", EditorString("IDS_SCEN_TT_TEXT_MARKER_ID"), entry.id);
      const std::int32_t row = list->AddItem(text.GetText(), entry.id, 0, TUITexture{}, tooltip.GetText());
      if (entry.id == marker.id) selected = row;
    }
    list->SetSelected(selected);
  }
  if (auto* list = dynamic_cast<CUIListBox*>(ui.FindObject("ScenEdTextMarkerStringList")); list && gStringStore) {
    list->Clear();
    CKArray<const char*> tags{0, 32};
    gStringStore->GetTagsWithPrefix("IDS_MARKER_", tags);
    std::int32_t selected = -1;
    for (std::uint32_t i = 0; i < tags.mArrayCount; ++i) {
      const CKString tag = Narrowed(tags[i]);
      // The row's tooltip carries the bare tag, and TakeListedString reads it back from there.
      // Changing what the tooltip shows would break picking a string.
      const std::int32_t row =
          list->AddItem(gStringStore->GetString(tags[i]), static_cast<std::int32_t>(i), 0, TUITexture{}, tag.GetText());
      if (KernelStricmp(tags[i], marker.tag) == 0) selected = row;
    }
    list->SetSelected(selected);
  }
}

void CTextMarkerPanel::FillMarker(TBattleText& marker) {
  CUIManager& ui = mContext.ui;
  SetPanelText(ui, "ScenEdTextMarkerTag", Narrowed(marker.tag[0] ? marker.tag : "---"));
  // Only a marker showing a shared string can ask for its own copy; one without a tag has nothing
  // to copy.
  EnablePanelObject(ui, "ScenEdTextMarkerNewStringButton", marker.tag[0] && !IsOwnTag(marker.tag));
  SetPanelText(ui, "ScenEdTextMarkerText", CKString(marker.text), true);
  CUITextMeasurer& fonts = ui.TextMeasurer();
  SetPanelText(ui, "ScenEdTextMarkerFont", EditorStringOrName("IDS_FONT_%s", fonts.GetFontName(marker.font)));
  CKString colour;
  colour.Format("%06x", marker.colour & 0xFFFFFFu);
  SetPanelText(ui, "ScenEdTextMarkerColour", colour, true);
  if (auto* label = dynamic_cast<CUIText*>(ui.FindObject("ScenEdTextMarkerFontLabel"))) {
    label->mFont = marker.font;
    label->mColour = marker.colour;
    label->SetText(marker.text[0] ? marker.text : EditorString("IDS_SCEN_ED_TEXT_MARKER_FONT_LABEL"));
  }
  // Refreshing also writes to the marker: its rectangle is measured from the present text and
  // font, within 1024 by 1024. A change to either must therefore be followed by a refresh.
  KernelRect extent{0, 0, 1024, 1024};
  fonts.MeasureTextRect(marker.text, extent, 0, marker.font);
  marker.rect[0] = extent.left;
  marker.rect[1] = extent.top;
  marker.rect[2] = extent.right;
  marker.rect[3] = extent.bottom;
  EnablePanelObject(ui, "ScenEdTextMarkerPlaceButton", marker.text[0] != 0);
}

void CTextMarkerPanel::Refresh(bool withLists) {
  mContext.ui.ShowScreen("ScenEdText");
  // Only a refresh with lists may choose or create a marker, because the marker list must then be
  // filled again to show it.
  if (withLists && !Current()) MakeFirstCurrent();
  TBattleText* marker = Current();
  if (!marker) return;
  if (withLists) {
    FillLists(*marker);
  } else if (auto* list = dynamic_cast<CUIListBox*>(mContext.ui.FindObject("ScenEdTextMarkerMarkerList"))) {
    // The selected row is taken to be the current marker's, as FillLists selected it. Its label
    // holds the tag, which an edit may just have changed.
    if (list->GetSelectedItem()) {
      CKString text;
      text.Format("%d (%S)", marker->id, marker->tag);
      list->SetItemText(list->GetSelectedIndex(), text.GetText());
    }
  }
  FillMarker(*marker);
}

void CTextMarkerPanel::SetText(TBattleText& marker, CUIObject& box) {
  CBattleTextManager* texts = mContext.battle.GetTextManager();
  if (!gStringStore || !texts) return;
  const std::string tag = MakeUnusedTextTag(marker.tag, MARKER_TAG_PREFIX, nullptr);
  CKString typed;
  box.GetText(typed);
  const std::u16string text = EditorStoredText(typed.GetText(), MARKER_TEXT_MAX, false);
  // The text goes into the store before the marker gets the tag, so the tag already has its words
  // when SetTextTag is called.
  gStringStore->SetString(tag.c_str(), text.c_str());
  texts->SetTextTag(marker, tag.c_str());
}

void CTextMarkerPanel::SetColourText(TBattleText& marker, CUIObject& box) {
  CKString typed;
  box.GetText(typed);
  char text[16] = {};
  typed.ToAnsi(text, sizeof text);
  const std::size_t length = std::strlen(text);
  std::string padded = text;
  // Half-typed colours are filled up with zeros on the right: "ff8" becomes "ff8000" and the
  // marker 0xFFFF8000. Longer input is cut to six digits, and alpha is forced to full.
  if (padded.size() < 6) padded.append(6 - padded.size(), '0');
  marker.colour = 0xFF000000u | (static_cast<std::uint32_t>(std::strtoul(padded.substr(0, 6).c_str(), nullptr, 16)) & 0xFFFFFFu);
  // The other controls follow only once six digits are there; until then the marker alone has the
  // padded colour.
  if (length == 6) Refresh(false);
}

void CTextMarkerPanel::StepPalette(TBattleText& marker, bool back) {
  // kPaletteSize stands for a colour outside the palette, such as a typed one. Stepping back from
  // it gives the last entry, forward the first. Inside the palette the steps wrap: with five
  // colours, index 4 goes forward to (4 + 1) % 5 = 0.
  std::size_t at = kPaletteSize;
  for (std::size_t i = 0; i < kPaletteSize; ++i) {
    if (MARKER_PALETTE[i] == marker.colour) at = i;
  }
  if (back) {
    marker.colour = at == kPaletteSize || at == 0 ? MARKER_PALETTE[kPaletteSize - 1] : MARKER_PALETTE[at - 1];
  } else {
    marker.colour = at == kPaletteSize ? MARKER_PALETTE[0] : MARKER_PALETTE[(at + 1) % kPaletteSize];
  }
}

void CTextMarkerPanel::StepFont(TBattleText& marker, bool back) {
  const std::int32_t count = mContext.ui.TextMeasurer().GetFontCount();
  // Without fonts the modulo below would divide by zero. With three fonts, back from 0 gives 2 and
  // forward from 2 gives 0.
  if (count <= 0) return;
  const std::int32_t font = marker.font;
  marker.font = static_cast<std::uint16_t>(back ? (font > 0 ? font - 1 : count - 1) : (font + 1) % count);
}

void CTextMarkerPanel::TakeListedString(TBattleText& marker, CUIObject& control) {
  auto* list = dynamic_cast<CUIListBox*>(&control);
  const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr;
  CBattleTextManager* texts = mContext.battle.GetTextManager();
  if (!row || !texts) return;
  char tag[BATTLE_TEXT_TAG_SIZE] = {};
  row->tooltip.ToAnsi(tag, sizeof tag);
  // Checked before RemoveOwnString, so that a refused tag leaves the marker with its present
  // string.
  if (!IsSafeFolderName(tag)) {
    KernelWarning("Refused the marker string tag %s", tag);
    return;
  }
  RemoveOwnString(marker);
  texts->SetTextTag(marker, tag);
}

bool CTextMarkerPanel::OnCommand(const CUIEvent& event, CUIObject& control) {
  (void)event;
  // Comes before any branch because several of them change mCurrent, and the position must go to
  // the marker that was being placed.
  EndMove();
  const char* name = control.GetName();
  const auto is = [name](const char* other) { return KernelStricmp(name, other) == 0; };
  CBattleDisplay& battle = mContext.battle;
  if (is("ScenEdTextMarkerExitButton")) {
    battle.EditMode().RestoreEditorTool();
    if (mContext.refreshMainPanel) mContext.refreshMainPanel();
    return true;
  }
  if (is("ScenEdTextMarkerNewButton")) {
    NewMarker();
    Refresh(true);
    return true;
  }
  if (is("ScenEdTextMarkerMarkerList")) {
    auto* list = dynamic_cast<CUIListBox*>(&control);
    // The row's data is the marker id FillLists gave it. Without a selected row the current marker
    // stays.
    if (const CUIListBoxItem* row = list ? list->GetSelectedItem() : nullptr) mCurrent = row->data;
    Refresh(true);
    return true;
  }
  // The commands above work without a current marker; those below edit one and are swallowed when
  // there is none.
  TBattleText* marker = Current();
  if (!marker) return true;
  bool lists = false;
  if (is("ScenEdTextMarkerDeleteButton")) {
    // The string goes first, since its tag is read from the entry that HideTextMarker then
    // removes. After that `marker` must not be used; Refresh looks up the new current one.
    RemoveOwnString(*marker);
    if (CBattleTextManager* texts = battle.GetTextManager()) texts->HideTextMarker(marker->id);
    MakeFirstCurrent();
    lists = true;
  } else if (is("ScenEdTextMarkerNewStringButton")) {
    if (!marker->tag[0] || IsOwnTag(marker->tag)) return true;
    // The marker's own copy of the shared string, to change without changing the others.
    const std::u16string text = marker->text;
    const std::string tag = MakeUnusedTextTag(nullptr, MARKER_TAG_PREFIX, nullptr);
    if (gStringStore) gStringStore->SetString(tag.c_str(), text.c_str());
    if (CBattleTextManager* texts = battle.GetTextManager()) texts->SetTextTag(*marker, tag.c_str());
  } else if (is("ScenEdTextMarkerText")) {
    SetText(*marker, control);
  } else if (is("ScenEdTextMarkerFontPrev") || is("ScenEdTextMarkerFontNext")) {
    StepFont(*marker, is("ScenEdTextMarkerFontPrev"));
  } else if (is("ScenEdTextMarkerColour")) {
    SetColourText(*marker, control);
    // SetColourText has already refreshed if the colour was complete, so the shared ending below
    // is skipped.
    battle.EditMode().SetEditorUnsaved(true);
    return true;
  } else if (is("ScenEdTextMarkerColourNext") || is("ScenEdTextMarkerColourPrev")) {
    StepPalette(*marker, is("ScenEdTextMarkerColourNext"));
  } else if (is("ScenEdTextMarkerPlaceButton")) {
    if (!marker->text[0]) return true;
    mMoving = 1;
    // Starting from the marker's present position means that a move ended without a click on the
    // map leaves it where it was.
    std::memcpy(mMovePosition, marker->position, sizeof mMovePosition);
  } else if (is("ScenEdTextMarkerStringList")) {
    TakeListedString(*marker, control);
  } else {
    return true;
  }
  battle.EditMode().SetEditorUnsaved(true);
  Refresh(lists);
  return true;
}
