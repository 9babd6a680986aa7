/*
 * Builds the store of map-object definitions from folders of sets and hands them out by name,
 * index or pointer. Load reads the base folder first and the campaign's after it. Each subfolder
 * becomes a set, then its script is attached, then its files become definitions, and those steps
 * depend on that order. Definitions sit in one flat array and a set is a range of it, so a set
 * must be filled completely before the next is added. Models and animation tables wait until
 * LoadObjectAssets is called for a definition, and until then the animation queries answer as if
 * it had none. The base counts mark where campaign data starts, so it can be cut off again without
 * touching the base sets.
 */
#include "world/content/ObjectManager.h"
#include "world/BattleContext.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelFileUtil.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "script/ScriptManager.h"
#include "world/content/AnimFile.h"
#include "world/combat/Combat.h"
#include "world/content/TerrainTypes.h"
#include "world/content/TileSets.h"
#include "world/content/WorldAssets.h"

#include <cstdio>
#include <cstring>

CObjectManager* gObjectManager = nullptr;

namespace {

// A dot and three letters, as in ".TGA" or ".S3F".
constexpr std::size_t kExtensionLength = 4;

// The length test comes first because the comparison starts at size - n, which would lie before
// the text if the suffix were longer.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  return KernelStricmp(text.c_str() + text.size() - n, suffix) == 0;
}

// Pictures beside a 2D object (its mask and damaged forms) are not objects of their own.
bool IsCompanionPicture(const char* fileName) {
  // "2D_SIGN_M.TGA" has the stem "2D_SIGN_M" and is skipped as a mask. The "_D" test also wants
  // six characters, the shortest damaged form being "2D_A_D", so "2D_D.TGA" with its stem of four
  // stays an object of its own.
  std::string stem(fileName);
  stem.resize(stem.size() > kExtensionLength ? stem.size() - kExtensionLength : 0);
  if (EndsWithNoCase(stem, "_M")) return true;
  if (stem.size() >= 6 && EndsWithNoCase(stem, "_D")) return true;
  if (stem.size() >= 8 && EndsWithNoCase(stem, "_D_M")) return true;
  return false;
}

// The path with its four-character extension replaced by `suffix` ("_M.TGA" ...).
std::string Beside(const std::string& path, const char* suffix) {
  // "SIGNS/2D_STOP.TGA" with "_D.TGA" gives "SIGNS/2D_STOP_D.TGA". A path shorter than an
  // extension gives the suffix alone.
  return path.substr(0, path.size() >= kExtensionLength ? path.size() - kExtensionLength : 0) + suffix;
}

}  // namespace

// The animation tables are zeroed here because Clear resets only their counts. LoadObjectAssets
// zeroes a table again before filling it.
CObjectManager::CObjectManager() {
  std::memset(mAnimTables, 0, sizeof(mAnimTables));
  Clear();
  mBaseLoading = true;
}

CObjectManager::~CObjectManager() { Free(); }

// Forgets everything without releasing it, so models and script instances must be gone first,
// which is why Free calls this last. Definitions and sets have to stay plain data for the memset
// to be valid.
void CObjectManager::Clear() {
  std::memset(mDefs, 0, sizeof(mDefs));
  std::memset(mSets, 0, sizeof(mSets));
  std::memset(mAnimCounts, 0, sizeof(mAnimCounts));
  mDefCount = 0;
  mSetCount = 0;
  mAnimTableCount = 0;
  mBaseDefCount = 0;
  mBaseSetCount = 0;
  mBaseScriptEntryCount = 0;
  mScriptEntries.reset(0);
}

// The handle is zeroed afterwards, so a second call for the same definition does nothing.
void CObjectManager::ReleaseDefinition(CObjectDef& def) {
  if (def.model) {
    if (CWorldAssets* assets = GetWorldAssets()) assets->FreeModel(def.model);
    def.model = 0;
  }
}

// The instance goes back to the script manager remembered by Load, so this must run while mScripts
// is still the one that created it.
void CObjectManager::ReleaseSetScript(CObjectSet& set) {
  if (set.script && mScripts) mScripts->RemoveInstance(set.script);
  set.script = nullptr;
}

// Only the slots in use are walked, and Clear then sets the counts to 0, so calling this twice, as
// Load followed by the destructor may, releases nothing twice.
void CObjectManager::Free() {
  for (std::uint32_t s = 0; s < mSetCount; ++s) ReleaseSetScript(mSets[s]);
  for (std::uint32_t d = 0; d < mDefCount; ++d) ReleaseDefinition(mDefs[d]);
  Clear();
}

// The new set starts at the current end of the definitions with a count of 0, and AddDefinition
// extends it from there. The name is cut to 31 characters here; ScanSetFolder refuses longer ones
// beforehand.
std::int32_t CObjectManager::AddSet(const char* name) {
  if (mSetCount >= MAX_OBJECT_SETS) return -1;
  CObjectSet& set = mSets[mSetCount];
  std::memset(&set, 0, sizeof(set));
  std::snprintf(set.name, sizeof(set.name), "%s", name);
  set.firstDef = static_cast<std::uint16_t>(mDefCount);
  return static_cast<std::int32_t>(mSetCount++);
}

// The pointer stays usable while further definitions are added, since the array has a fixed size
// and does not move.
CObjectDef* CObjectManager::AddDefinition(const char* name) {
  if (mDefCount >= MAX_OBJECT_DEFS || mSetCount == 0) return nullptr;
  CObjectDef& def = mDefs[mDefCount++];
  std::memset(&def, 0, sizeof(def));
  std::snprintf(def.name, sizeof(def.name), "%s", name);
  def.placement = -1;
  def.scriptEntry = OBJECT_NO_SCRIPT_ENTRY;
  def.terrain = OBJECT_TERRAIN_NONE;
  def.cover = 100;
  mSets[mSetCount - 1].defCount++;
  return &def;
}

void CObjectManager::Load(const char* campaignFolder, CTileSets* tileSets, CScriptManager* scripts,
                          CScriptFunctionHandler* scriptHandler) {
  // Must come before the new script manager is stored, because the old set scripts are removed
  // through the old one.
  Free();
  mTileSets = tileSets;
  mScripts = scripts;
  mScriptHandler = scriptHandler;
  mCampaignFolder = campaignFolder ? campaignFolder : "";
  mBaseLoading = true;
  ScanSetFolder("DATA/OBJECTS", false);
  // These three marks are taken between the two scans: whatever lies at or above them belongs to
  // the campaign and is what DropCampaignSets removes.
  mBaseDefCount = mDefCount;
  mBaseSetCount = mSetCount;
  mBaseScriptEntryCount = mScriptEntries.mArrayCount;
  // From here on a scan begins by dropping the campaign's sets, so scanning a campaign folder
  // again replaces the earlier sets instead of adding to them.
  mBaseLoading = false;
  if (!mCampaignFolder.empty()) ScanSetFolder((mCampaignFolder + "/OBJECTS").c_str(), true);
}

// Scripts and models are released while their handles can still be read, then the slots are zeroed
// and the counts set back. Base definitions keep valid script entry indices, because their entries
// were added first and lie below the mark.
void CObjectManager::DropCampaignSets() {
  for (std::uint32_t s = mBaseSetCount; s < mSetCount; ++s) ReleaseSetScript(mSets[s]);
  for (std::uint32_t d = mBaseDefCount; d < mDefCount; ++d) ReleaseDefinition(mDefs[d]);
  std::memset(&mDefs[mBaseDefCount], 0, sizeof(CObjectDef) * (mDefCount - mBaseDefCount));
  std::memset(&mSets[mBaseSetCount], 0, sizeof(CObjectSet) * (mSetCount - mBaseSetCount));
  mDefCount = mBaseDefCount;
  mSetCount = mBaseSetCount;
  mScriptEntries.mArrayCount = mBaseScriptEntryCount;
}

void CObjectManager::ScanSetFolder(const char* folder, bool campaign) {
  if (!mBaseLoading) DropCampaignSets();
  std::string pattern = std::string(folder) + "/*.*";
  auto entries = FindFilesInDir(pattern.c_str(), false);
  for (std::uint32_t i = 0; i < entries->mArrayCount; ++i) {
    const KernelFindData& entry = entries->mArray[i];
    // Plain files are passed over, and the leading dot rules out "." and ".." as well as hidden
    // folders.
    if (!(entry.attributes & OS_FILE_ATTRIBUTE_DIRECTORY) || entry.fileName[0] == '.') continue;
    // 31 characters and the terminator fill CObjectSet::name exactly. Stopping here prevents
    // AddSet from shortening two long names to the same one.
    if (std::strlen(entry.fileName) > OBJECT_NAME_MAX)
      KernelFatalErrorF("Dir name is too long for obj directory:\n%s", entry.fileName);
    std::int32_t setIndex = AddSet(entry.fileName);
    if (setIndex < 0) KernelFatalErrorF("Too many object sets, max is %u", MAX_OBJECT_SETS);
    CObjectSet& set = mSets[setIndex];
    // The script has to be attached before the definitions are read, because ReadProperties looks
    // up their function names in it.
    std::string script = std::string(folder) + "/" + entry.fileName + "/OBJECTS.BSF";
    // A set without a script file simply has none.
    if (mScripts)
      set.script = mScripts->AddScript(ScriptIdMapObject(static_cast<std::uint32_t>(setIndex)), script.c_str(),
                                       mScriptHandler);
    set.campaign = campaign ? 1 : 0;
    // Done before the loop adds another set, since AddDefinition appends to the last one.
    ReadSetDefinitions((std::string(folder) + "/" + entry.fileName).c_str(), static_cast<std::uint32_t>(setIndex));
  }
}

// The limit counts the extension, so 31 characters leave at most 27 for the name itself. The store
// limit is checked here too, because the null that AddDefinition returns when full would otherwise
// be dereferenced. A set must already exist.
CObjectDef& CObjectManager::NewDefinition(const char* fileName) {
  if (std::strlen(fileName) > OBJECT_NAME_MAX) KernelFatalErrorF("File name is too long for object:\n%s", fileName);
  if (mDefCount >= MAX_OBJECT_DEFS) KernelFatalErrorF("Too many objects defined, max is %u", MAX_OBJECT_DEFS);
  std::string name(fileName);
  name.resize(name.size() > kExtensionLength ? name.size() - kExtensionLength : 0);
  CObjectDef* def = AddDefinition(name.c_str());
  // The upper-case name is the key ReadSetDefinitions uses to find the definition's chunk.
  KernelStrUpr(def->name);
  return *def;
}

// File names are collected first and turned into definitions afterwards, so the numbering within a
// set is models, then TGA pictures, then DDS pictures. Changing that order would renumber the
// definitions.
void CObjectManager::ReadSetDefinitions(const char* folder, std::uint32_t setIndex) {
  std::string propertiesPath = std::string(folder) + "/OBJECTS.TXT";
  CParserFile properties(propertiesPath.c_str(), false, false);
  const char* style = nullptr;
  if (mTileSets && properties.GetDefaultChunk() && properties.GetDefaultChunk()->GetString("STYLE", style))
    mSets[setIndex].style = static_cast<std::uint8_t>(mTileSets->FindStyle(style, true));

  CKArray<std::string> files(0, 32);
  // Runs parallel to `files`: entry i tells whether file i is a picture, so both must be added to
  // together.
  CKArray<bool> pictures(0, 32);
  auto models = ScanS3FFiles(folder);
  for (std::uint32_t i = 0; i < models->mArrayCount; ++i) {
    files.add(models->mArray[i].fileName);
    pictures.add(false);
  }
  for (const char* pattern : {"/2D_*.TGA", "/2D_*.DDS"}) {
    auto found = FindFilesInDir((std::string(folder) + pattern).c_str(), true);
    for (std::uint32_t i = 0; i < found->mArrayCount; ++i) {
      if (IsCompanionPicture(found->mArray[i].fileName)) continue;
      files.add(found->mArray[i].fileName);
      pictures.add(true);
    }
  }

  for (std::uint32_t i = 0; i < files.mArrayCount; ++i) {
    CObjectDef& def = NewDefinition(files.mArray[i].c_str());
    if (pictures.mArray[i]) {
      // Pictures get their textures at once, while a model's are left to LoadObjectAssets. The
      // companions are asked for as TGA whatever the picture is: "2D_STOP.DDS" looks for
      // "2D_STOP_M.TGA".
      def.is2D = 1;
      std::string path = std::string(folder) + "/" + files.mArray[i];
      def.textures[OBJTEX_IMAGE] = WorldFindTexture(path.c_str(), true);
      def.textures[OBJTEX_MASK] = WorldFindTexture(Beside(path, "_M.TGA").c_str(), true);
      def.textures[OBJTEX_DAMAGED] = WorldFindTexture(Beside(path, "_D.TGA").c_str(), true);
      def.textures[OBJTEX_DAMAGED_MASK] = WorldFindTexture(Beside(path, "_D_M.TGA").c_str(), true);
    }
    // A definition without a chunk keeps the defaults from AddDefinition.
    if (CParserChunk* chunk = properties.FindChunk(def.name)) ReadProperties(*chunk, def, setIndex, folder);
  }
}

// Relies on the getters leaving their target alone when a tag is missing, so that defaults such as
// placement -1 and cover 100 survive. The set's script must already be attached.
void CObjectManager::ReadProperties(CParserChunk& chunk, CObjectDef& def, std::uint32_t setIndex, const char* folder) {
  // The definition starts with all flags clear and the tags only set bits, so a tag given as false
  // has the same effect as no tag.
  bool flag = false;
  if (chunk.GetBool("BLOCKING", flag) && flag) def.flagsB |= OBJECT_BLOCKING;
  if (chunk.GetBool("HIDEDAMAGE", flag)) def.hideDamage = flag ? 1 : 0;
  if (chunk.GetBool("EDGE", flag) && flag) def.flagsB |= OBJECT_EDGE;
  if (chunk.GetBool("HIDES", flag) && flag) def.flagsB |= OBJECT_HIDES;
  if (chunk.GetBool("FADE", flag) && flag) def.flagsA |= OBJECT_FADE;
  if (chunk.GetBool("RANDROT", flag) && flag) def.flagsB |= OBJECT_RANDROT;
  chunk.GetValue("PLACEMENT", def.placement);
  chunk.GetFloat("HEIGHT", def.height);
  chunk.GetFloat("TERRAINHEIGHT", def.terrainHeight);
  chunk.GetFloat("UIHEIGHT", def.uiHeight);
  if (chunk.GetFloat("CLUSTER", def.cluster)) def.cluster = def.cluster < 0.0f ? 0.0f : def.cluster > 1.0f ? 1.0f : def.cluster;
  chunk.GetFloat("RANDSCALE", def.randScale);
  chunk.GetByte("ALWAYSSHOW", def.alwaysShow);
  // WALL 5 means top and bottom; on a BLOCKING definition (2) the result is 2 | 5 << 4 = 82. The
  // low four bits are kept because the flags above were stored there first.
  std::uint8_t wall = 0;
  // Four side bits; anything above them would spill into the other flags.
  if (chunk.GetByte("WALL", wall)) def.flagsB = static_cast<std::uint8_t>((def.flagsB & 15) | ((wall & 15) << OBJECT_WALL_SHIFT));
  chunk.GetByte("COVER", def.cover);
  if (chunk.GetBool("SMOKE", flag) && flag) def.flagsA |= OBJECT_SMOKE;
  std::uint8_t anim = 0;
  if (chunk.GetByte("ANIM", anim)) {
    bool loop = false;
    chunk.GetBool("ANIMLOOP", loop);
    // ANIM 2 is stored as 3, and as 3 + 128 = 131 when it loops. The mask keeps the number itself
    // out of the loop bit.
    def.anim = static_cast<std::uint8_t>(((anim + 1) & 127) | (loop ? OBJECT_ANIM_LOOP : 0));
  }
  const char* text = nullptr;
  if (chunk.GetString("GROUP", text) && mTileSets) def.group = static_cast<std::uint8_t>(mTileSets->AddGroupName(text, true));
  chunk.GetByte("DAMAGE", def.damage);
  if (chunk.GetString("TERRAIN", text)) {
    // The lookup goes through the global terrain table, so that must be loaded before the objects:
    // while it is empty, every name ends up as OBJECT_TERRAIN_UNKNOWN.
    std::int32_t row = FindTerrainType(text);
    def.terrain = row < 0 ? OBJECT_TERRAIN_UNKNOWN : static_cast<std::uint8_t>(row);
  }

  TObjectScriptEntry entry = {-1, -1, -1, 0};
  bool named = false;
  const char* tags[3] = {"SCRIPT_REACT", "SCRIPT_TICK", "SCRIPT_TURN"};
  // tags[i] and slots[i] belong together, so one loop can fill the three fields. A tag that is
  // missing leaves its slot at -1.
  std::int32_t* slots[3] = {&entry.react, &entry.tick, &entry.turn};
  const CObjectSet& set = mSets[setIndex];
  for (int i = 0; i < 3; ++i) {
    if (!chunk.GetString(tags[i], text)) continue;
    if (!set.script) KernelFatalErrorF("%s used, but no OBJECTS.BSF script file found.\n%s", tags[i], folder);
    std::int32_t paramCount = 0;
    *slots[i] = set.script->FindFunction(text, paramCount);
    if (*slots[i] < 0) KernelFatalErrorF("Failed to find function in %s for %s\n%s", tags[i], def.name, text);
    named = true;
  }
  chunk.GetValue("SCRIPT_USER_VALUE", entry.userValue);
  // An entry is stored only when at least one function was named; a SCRIPT_USER_VALUE on its own
  // is dropped.
  if (named) {
    std::uint32_t index = mScriptEntries.add(entry);
    // 65535 itself marks a definition without an entry, so it is refused too.
    if (index >= OBJECT_NO_SCRIPT_ENTRY) KernelFatalErrorF("Too many object script entries.  More than 16 bit var.");
    def.scriptEntry = static_cast<std::uint16_t>(index);
  }
}

// When a base and a campaign set share a name, the base set is searched first and wins for objects
// in both; the search goes on to the campaign's set only for names the base set lacks. The
// fallback to definition 0 means a caller cannot tell a missing object from the result.
CObjectDef* CObjectManager::FindObject(const char* setName, const char* objectName) {
  for (std::uint32_t s = 0; s < mSetCount; ++s) {
    const CObjectSet& set = mSets[s];
    if (KernelStricmp(set.name, setName) != 0) continue;
    for (std::uint32_t d = set.firstDef; d < std::uint32_t{set.firstDef} + set.defCount; ++d)
      if (KernelStricmp(mDefs[d].name, objectName) == 0) return &mDefs[d];
  }
  return mDefCount ? &mDefs[0] : nullptr;
}

// Turns the pointer into an index and finds the set whose range holds it. The fallback slot exists
// even in an empty store, so the reference is valid though the set may be blank.
const CObjectSet& CObjectManager::GetObjectSet(const CObjectDef* def) const {
  if (def >= mDefs && def < mDefs + mDefCount) {
    auto index = static_cast<std::uint32_t>(def - mDefs);
    for (std::uint32_t s = 0; s < mSetCount; ++s) {
      if (index >= mSets[s].firstDef && index < std::uint32_t{mSets[s].firstDef} + mSets[s].defCount) return mSets[s];
    }
  }
  return mSets[0];
}

// A definition's scriptEntry can be passed as it is: OBJECT_NO_SCRIPT_ENTRY lies above any index
// ReadProperties accepts, so it gives null.
const TObjectScriptEntry* CObjectManager::GetScriptEntry(std::int32_t index) const {
  if (index < 0 || static_cast<std::uint32_t>(index) >= mScriptEntries.mArrayCount) return nullptr;
  return &mScriptEntries.mArray[index];
}

// animTable counts from 1, so 3 means mAnimTables[2]. It is 0 until LoadObjectAssets has found an
// animation file.
const TAnimRecord* CObjectManager::GetAnimation(const CObjectDef* def, std::int32_t anim) const {
  if (!def || def->animTable == 0 || anim < 0) return nullptr;
  std::uint32_t table = def->animTable - 1u;
  if (table >= mAnimTableCount || static_cast<std::uint32_t>(anim) >= mAnimCounts[table]) return nullptr;
  return &mAnimTables[table][anim];
}

std::int32_t CObjectManager::GetFrameCount(const CObjectDef* def, std::int32_t anim) const {
  const TAnimRecord* record = GetAnimation(def, anim);
  return record ? record->frameCount : 0;
}

// Frames are numbered from the record's firstFrame, not from 0. With first frame 10 and 5 frames,
// 13 gives 14, and 14 gives 10 when looping, else -1.
std::int32_t CObjectManager::NextFrame(const CObjectDef* def, std::int32_t anim, std::int32_t frame, bool loop) const {
  const TAnimRecord* record = GetAnimation(def, anim);
  if (!record) return -1;
  std::int32_t first = record->firstFrame;
  std::int32_t end = first + record->frameCount;
  if (frame + 1 < end) return frame + 1;
  return loop ? first : -1;
}

std::int32_t CObjectManager::GetRandomAnimation(const CObjectDef* def, const char* name) const {
  if (!def || def->animTable == 0 || def->animTable > mAnimTableCount) return -1;
  std::uint32_t table = def->animTable - 1u;
  std::int32_t matches[MAX_OBJECT_ANIMS];
  std::uint32_t count = 0;
  for (std::uint32_t a = 0; a < mAnimCounts[table]; ++a) {
    std::string stem(mAnimTables[table][a].name);
    // "WAVE01" and "WAVE02" both become "WAVE" and so match that name.
    stem.resize(stem.size() > 2 ? stem.size() - 2 : 0);
    if (KernelStricmp(stem.c_str(), name) == 0) matches[count++] = static_cast<std::int32_t>(a);
  }
  // Leaving here draws no random number. With a match and a battle running one is drawn, even when
  // there is only a single candidate, so callers on all machines have to ask alike to keep the
  // generator in step.
  if (count == 0) return -1;
  CCombat* combat = CombatOrNull();
  if (!combat) return matches[0];
  return matches[combat->Random() % count];
}

// Must give the same folders that Load scanned, since LoadObjectAssets builds its file paths from
// it.
std::string CObjectManager::DefinitionFolder(const CObjectDef* def) const {
  const CObjectSet& set = GetObjectSet(def);
  if (set.campaign) return mCampaignFolder + "/OBJECTS/" + set.name;
  return std::string("DATA/OBJECTS/") + set.name;
}

void CObjectManager::LoadObjectAssets(const CObjectDef* constDef) {
  // The range test comes first so that a null or foreign pointer is not read.
  if (!(constDef >= mDefs && constDef < mDefs + mDefCount) || constDef->assetsLoaded) return;
  // Goes back through the index to get a writable definition from the const pointer.
  CObjectDef* def = &mDefs[constDef - mDefs];
  // Marked before loading, so the work is tried once per definition whatever files turn out to
  // exist.
  def->assetsLoaded = 1;
  std::string base = DefinitionFolder(def) + "/" + def->name;
  CWorldAssets* assets = GetWorldAssets();
  if (!def->is2D && assets) {
    def->model = assets->LoadModel((base + ".S3F").c_str());
    std::vector<std::string> textures = assets->GetModelTextures(def->model);
    if (textures.empty()) KernelFatalErrorF("Failed to find a texture on object %s", def->name);
    // The companions of each model texture are requested if their files exist. The returned
    // handles are not kept here; the calls are made for their effect on the asset store.
    for (const std::string& texture : textures) {
      for (const char* suffix : {"_M.TGA", "_D.TGA", "_D_M.TGA"}) {
        std::string beside = Beside(texture, suffix);
        if (KernelFileExists(beside.c_str())) assets->FindTexture(beside.c_str(), true);
      }
    }
  }
  std::string animFile = base + ".TXT";
  // Once all 64 tables are taken, further definitions simply stay without animations. Tables are
  // given out in order of first use and become free again only through Clear.
  if (mAnimTableCount < MAX_OBJECT_ANIM_TABLES && KernelFileExists(animFile.c_str())) {
    std::uint32_t table = mAnimTableCount++;
    std::memset(mAnimTables[table], 0, sizeof(mAnimTables[table]));
    mAnimCounts[table] = static_cast<std::uint8_t>(LoadAnimFile(animFile.c_str(), mAnimTables[table], MAX_OBJECT_ANIMS));
    // Stored plus one, so that the zero of a fresh definition means no table: the first table is
    // 1, the last 64.
    def->animTable = static_cast<std::uint8_t>(table + 1);
  }
}
