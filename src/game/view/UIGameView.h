#pragma once
// CUIGameView (TYPE GAMEVIEW): the front end's campaign screen. First the list of installed
// and downloaded campaigns, one page of the information display "InfoC" per campaign; once
// the player picks one, the scenarios of that campaign, one page of "Info" each, with their
// pictures, descriptions, achievement stars and the progress lock. The buttons of its screens
// reach it through the "QUESTHANDLER" row of the handler table.
//
// One lives at a time, the object "GAMEVIEW" of the core UI; GetUIGameView finds it.
// Main thread only.
#include "battle/seams/AchievementSlot.h"
#include "kernel/text/KernelString.h"
#include "ui/objects/UIObject.h"
#include "ui/seams/UITextures.h"
#include "ui/files/UIObjectSpec.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCampaign;
class CUIInfoDisplay;
class CUIListBox;
struct CUIListBoxItem;
struct CUIEvent;

inline constexpr int32_t GAMEVIEW_MAX_PAGES = 32;
inline constexpr int32_t GAMEVIEW_OVERLAY_NAME_MAX = 47;
inline constexpr int32_t GAMEVIEW_MAKER_MAX = 63;
// Display flags of a campaign.
inline constexpr uint32_t GAMEVIEW_HAS_OVERLAY = 1;   // DATA/UI/CAMPAIGN_OVERLAY.TXT
inline constexpr uint32_t GAMEVIEW_HAS_DISPLAY = 2;   // DATA/UI/CAMPAIGNDISPLAY.TXT

// One campaign of the list.
struct TCampaignListEntry {
  std::string folder;     // the root followed by the folder's name
  std::string name;       // the folder's name
  char maker[GAMEVIEW_MAKER_MAX + 1] = {};
  std::u16string text;    // its IDS_CAMPAIGN_TEXT, else its IDS_CAMPAIGN_NAME
  TUITexture icon;
  bool installed = false;  // in the program's own CAMPAIGNS folder: not deletable
  uint32_t displayFlags = 0;
  int32_t carryOver = 0;
};

// The stars of one scenario: its achievement FUNCTIONs in script order and which are met.
struct TScenarioStars {
  TAchievementSlot slots[MAX_SCENARIO_ACHIEVEMENTS] = {};
  uint32_t count = 0;
};

class CUIGameView : public CUIObject {
 public:
  // The rectangle is given in 1024 x 768 units. Loads the list rows' textures and becomes the
  // one game view.
  CUIGameView(UIObjectId id, CUIObject* parent, const KernelRect& rect);
  ~CUIGameView() override;
  // The UI file loader's factory of TYPE GAMEVIEW.
  static CUIObject* Make(const TUIObjectSpec& spec);

  void Update(bool active, bool animate) override;
  void Render(float value) override;
  void OnActivate(int32_t value) override;
  void OnDeactivate() override;
  bool HandleMouse(uint32_t message, int32_t x, int32_t y, UIWParam wParam, UILParam lParam) override;

  // Enters list mode and fills the list from the installed and the player's campaigns.
  void ShowCampaignList();
  // Makes the campaign object of the folder (the withdrawn one given, when given) and enters
  // mission mode with its scenarios; the campaign object, or null when it was refused.
  CCampaign* OpenCampaign(const char* folder, std::unique_ptr<CCampaign> resumed = nullptr);
  // The "QUESTHANDLER" body; never consumes the event.
  bool HandleCommand(const CUIEvent* event, CUIObject* control);
  // Finds the loaded campaign in the list (the chosen index). The sides a swapped skirmish
  // exchanged change back; after a skirmish its screen opens again, unless a script started it.
  void PrepareMissionScreen();
  // The core data's paths and the skirmish set-up's defaults, then the skirmish screen.
  void StartSkirmish();
  // Turns the display to the campaign's progress and shows that page's stars.
  void ShowProgressPage();
  // In mission mode with the campaign's own display: that display instead of "Info".
  void ShowCustomDisplay();
  // The player may save between battles: the view shows a carry-over campaign's missions
  // after its first battle, or the campaign's own display.
  bool CanSave();
  void MarkAchievement(const char* scenario, int32_t slot);

  int32_t GetCurrentPage() const;
  // The scenario of the current page; "" when none.
  const char* GetCurrentScenarioName() const;
  bool IsListMode() const { return mListMode; }
  bool HasCustomDisplay() const { return mCustomDisplay; }
  int32_t GetChosenIndex() const { return mChosen; }
  const std::vector<TCampaignListEntry>& GetCampaigns() const { return mCampaigns; }
  const std::vector<TScenarioStars>& GetStars() const { return mStars; }
  const char* GetOverlayName(int32_t page) const;
  // The record of the achievements the player has met (the game's).
  void SetAchievementRecord(const CAchievementRecord* record) { mRecord = record; }

  // One root of campaign folders scanned into the table and the list: "CAMPAIGNS" of the
  // working folder (installed) or of the user folder.
  void ScanRoot(const char* root, bool installed);

 private:
  CUIListBox* FindCampaignList();
  CUIInfoDisplay* FindDisplay(const char* name, const char* missing);
  void ClearCampaigns();
  void AddCampaign(const char* root, const char* name, bool installed);
  void UpdateListArrows();
  void FillMissionPages(const CCampaign& campaign);
  void FillStars(const CCampaign& campaign);
  void ShowStars(int32_t page);
  // The card screen's button belongs to a campaign's missions: shown in mission mode, hidden
  // in list mode. Choosing a campaign or going back to the list changes the mode without
  // activating the view again, so both set it as activation does.
  void ShowCardsButton();
  void UpdateOverlays();
  void HideOverlays();
  void Select();
  void DeleteCampaign(int32_t index);
  void TurnPage(int32_t step);
  void ScrollList(int32_t direction);
  int32_t DrawRow(CUIListBox& list, const CUIListBoxItem* item, KernelRect& rect, int32_t mode, int32_t state);
  CUIInfoDisplay* Display() const { return mListMode ? mInfoC : mInfo; }

  bool mListMode = true;
  bool mCustomDisplay = false;
  bool mOverlayShown = false;
  int32_t mOverlayPage = -1;
  int32_t mChosen = -1;
  CUIListBox* mList = nullptr;
  CUIInfoDisplay* mInfoC = nullptr;
  CUIInfoDisplay* mInfo = nullptr;
  TUITexture mBackground;
  TUITexture mRowBack;
  TUITexture mRowOver;
  TUITexture mRowSelected;
  char mOverlays[GAMEVIEW_MAX_PAGES][GAMEVIEW_OVERLAY_NAME_MAX + 1] = {};
  std::vector<TCampaignListEntry> mCampaigns;
  std::vector<TScenarioStars> mStars;
  const CAchievementRecord* mRecord = nullptr;
};

// The game view while it lives, else null.
CUIGameView* GetUIGameView();
