/*
 * Builds a numbered list of animations from the campaign's folder and then the core one, leaving
 * out core names already taken. Each entry gets a frame count read from the model's head or its
 * cache. When an effect file lies beside the model, its parsed definitions join a second list, and
 * the entry keeps the slot number that leads back to them. Later queries only look into these
 * lists. Load rebuilds both, so an index or slot obtained before it no longer holds.
 */
#include "battle/effects/BattleAnimRegistry.h"

#include "battle/BattleDisplay.h"
#include "data/EffectFileReader.h"
#include "data/ParserFile.h"
#include "kernel/files/KernelEndian.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/files/KernelFileUtil.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr const char* kTooMany = "Too many battle meshes (campaign and core ANIM).  Max is %d";
constexpr std::uint32_t kModelFramesPerSecond = 30;
constexpr std::uint32_t kMaxModelFrames = 65536;
// GetAnimTicks hands out a frame count as ticks with no conversion, which is right only while the
// two rates are equal.
static_assert(BATTLE_TICKS_PER_SECOND == kModelFramesPerSecond, "a model frame lasts one battle tick");

std::string Upper(const char* text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The file name without its 4-character extension and without a leading "$".
std::string BaseName(const char* fileName) {
  // "$TREE.S3F" gives "TREE"; what is left with fewer than four characters gives an empty name.
  std::string name(fileName[0] == '$' ? fileName + 1 : fileName);
  return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

// Swaps the last four characters whatever they are, so the path must end in a dot and three
// letters. A leading "$" stays: "$FIRE.S3F" looks for "$FIRE.FXF".
std::string WithExtension(const std::string& path, const char* extension) {
  return path.substr(0, path.size() >= 4 ? path.size() - 4 : path.size()) + extension;
}

// An S3F file's FRAMES, read from its head only; an S4F cache's frame count when only the
// cache exists. 0 when neither tells.
std::uint32_t ModelFrames(const std::string& path) {
  if (KernelFileExists(path.c_str())) {
    CParserFile file(path.c_str(), "FRAMES", false, false);
    std::int32_t frames = 0;
    // Once the S3F exists its answer is final: a missing or negative value gives 0 and the cache
    // is not tried.
    if (!file.GetDefaultChunk()->GetValue("FRAMES", frames) || frames < 0) return 0;
    return std::min(static_cast<std::uint32_t>(frames), kMaxModelFrames);
  }
  FILE* cache = OpenFile(WithExtension(path, ".S4F").c_str(), "rb");
  if (!cache) return 0;
  std::uint8_t head[16] = {};
  // The count sits in bytes 12 to 15, so a file shorter than 16 bytes tells nothing and gives 0.
  const bool whole = std::fread(head, 1, sizeof head, cache) == sizeof head;
  std::fclose(cache);
  const std::uint32_t frames = whole ? KernelReadLE32(head + 12) : 0;
  return frames <= kMaxModelFrames ? frames : 0;
}

// The effects of an FXF file as the battle keeps them: each effect's emitters, copied in, with
// the particles they emit (numbered in file order), its length and whether it loops. Emitters
// are found among the file's own, the newest of a name first.
class CBattleEffectFile : public CEffectFileReader {
 public:
  std::vector<TBattleEffectDef> mEffects;

 protected:
  void OnParticle(CParserChunk&, const char*) override {}
  void OnEmitter(CParserChunk&, const char* name, const std::vector<std::uint32_t>& particles) override {
    TBattleEmitterDef emitter{};
    // The loop below has no bound of its own; it relies on the reader's limit being the size of
    // this array.
    static_assert(BATTLE_PARTICLES_PER_EMITTER == EFFECT_FILE_PARTICLES_PER_EMITTER);
    for (std::uint32_t particle : particles)
      emitter.particles[emitter.particleCount++] = static_cast<std::int32_t>(particle);
    mEmitters.emplace_back(name, emitter);
  }
  std::int32_t FindEmitter(const char* name) const override {
    // Counts down with an unsigned index: with three emitters it tests 2, 1, 0 and stops before
    // wrapping.
    for (std::size_t i = mEmitters.size(); i-- > 0;)
      if (KernelStricmp(mEmitters[i].first.c_str(), name) == 0) return static_cast<std::int32_t>(i);
    return -1;
  }
  void OnEffect(CParserChunk&, const char*, const TEffectFileEffect& read) override {
    TBattleEffectDef effect;
    effect.loops = read.loops;
    effect.maxTime = read.maxTime;
    static_assert(BATTLE_EMITTERS_IN_EFFECT == EFFECT_FILE_EMITTERS_PER_EFFECT);
    // Copying by value means a later emitter of the same name leaves this effect as it was.
    for (std::uint32_t emitter : read.emitters) effect.emitters[effect.emitterCount++] = mEmitters[emitter].second;
    mEffects.push_back(effect);
  }

 private:
  std::vector<std::pair<std::string, TBattleEmitterDef>> mEmitters;
};

// GetEffectDefs returns a reference, so its empty answer must outlive the call.
const std::vector<TBattleEffectDef> kNoEffects;

}  // namespace

void CBattleAnimRegistry::Clear() {
  mEntries.clear();
  mSlotEffects.clear();
  mCampaignFolder.clear();
}

void CBattleAnimRegistry::Load(const char* campaignFolder) {
  Clear();
  mCampaignFolder = campaignFolder ? campaignFolder : "";
  // The campaign goes first because LoadFolder hides a core file by finding its name already
  // entered.
  if (!mCampaignFolder.empty()) LoadFolder(mCampaignFolder + "/ANIM", true);
  LoadFolder("CORE/ANIM", false);
}

void CBattleAnimRegistry::LoadFolder(const std::string& folder, bool campaign) {
  auto listing = ScanS3FFiles(folder.c_str());
  std::vector<std::string> names;
  for (std::uint32_t i = 0; i < listing->mArrayCount; ++i) names.emplace_back((*listing)[i].fileName);
  // This order fixes entry indices and effect slots, so they don't depend on the order in which
  // the folder is listed. "$" is part of the key and sorts before letters.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return Upper(a.c_str()) < Upper(b.c_str()); });
  if (campaign && names.size() > MAX_BATTLE_ANIMS) KernelFatalErrorF(kTooMany, static_cast<int>(MAX_BATTLE_ANIMS));
  for (const std::string& name : names) {
    // The campaign's file of a name wins; a hidden core file counts nothing.
    if (!campaign && Find(BaseName(name.c_str()).c_str()) >= 0) continue;
    // Only files that become entries count: 100 campaign files and 40 core files, 12 of them
    // hidden, make exactly 128 and fit.
    if (mEntries.size() >= MAX_BATTLE_ANIMS) KernelFatalErrorF(kTooMany, static_cast<int>(MAX_BATTLE_ANIMS));
    AddEntry(folder, name.c_str(), campaign);
  }
}

void CBattleAnimRegistry::AddEntry(const std::string& folder, const char* fileName, bool campaign) {
  const std::string path = folder + "/" + fileName;
  const std::string name = Upper(BaseName(fileName).c_str());
  if (name.size() >= BATTLE_ANIM_ENTRY_NAME_SIZE) {
    KernelFatalErrorF("Filename for animation is too long, max is %d:\n%s",
                      static_cast<int>(BATTLE_ANIM_ENTRY_NAME_SIZE - 1), path.c_str());
  }
  TBattleAnimEntry entry;
  // No terminator is copied: the array starts zeroed and the check above leaves at least one byte
  // after the name.
  std::memcpy(entry.name, name.c_str(), name.size());
  entry.dollar = fileName[0] == '$' ? 1 : 0;
  entry.fromCampaign = campaign ? 1 : 0;
  entry.frames = ModelFrames(path);
  const std::string effects = WithExtension(path, ".FXF");
  if (KernelFileExists(effects.c_str())) {
    // The slot must be taken before the push, since it is derived from the list's size: the first
    // effect file gets slot 2 and lands at index 0. An entry without one uses up no slot.
    entry.effect = GetNextEffectSlot();
    mSlotEffects.push_back(ReadEffectDefs(effects));
  }
  mEntries.push_back(entry);
}

std::int32_t CBattleAnimRegistry::Find(const char* name) const {
  if (!name) return -1;
  // The lowest index wins, which matters when a campaign holds both "$TREE" and "TREE", as both
  // are entered as "TREE".
  for (std::size_t i = 0; i < mEntries.size(); ++i)
    if (KernelStricmp(mEntries[i].name, name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t CBattleAnimRegistry::GetAnimTicks(const char* name) const {
  const std::int32_t index = Find(name);
  // 0 means the entry exists but its length could not be read, unlike -1 for an unknown name.
  return index < 0 ? -1 : static_cast<std::int32_t>(mEntries[static_cast<std::size_t>(index)].frames);
}

std::string CBattleAnimRegistry::GetModelPath(std::uint32_t index) const {
  // The index is not checked and must be below GetCount().
  const TBattleAnimEntry& entry = mEntries[index];
  const std::string folder = entry.fromCampaign ? mCampaignFolder + "/ANIM" : std::string("CORE/ANIM");
  return folder + "/" + (entry.dollar ? "$" : "") + entry.name + ".S3F";
}

std::vector<TBattleEffectDef> CBattleAnimRegistry::ReadEffectDefs(const std::string& path) {
  CParserFile file(path.c_str(), true);
  CBattleEffectFile reader;
  reader.Walk(file, path.c_str());
  // A member of a local object is not moved on return by itself; without std::move the whole list
  // would be copied.
  return std::move(reader.mEffects);
}

const std::vector<TBattleEffectDef>& CBattleAnimRegistry::GetEffectDefs(std::int32_t slot) const {
  // Slot 2 gives index 0. Slots 0 and 1, and an entry's -1 for no effect file, give negative
  // indices and so the empty list.
  const std::int32_t index = slot - BATTLE_ANIM_FIRST_EFFECT_SLOT;
  if (index < 0 || index >= static_cast<std::int32_t>(mSlotEffects.size())) return kNoEffects;
  return mSlotEffects[static_cast<std::size_t>(index)];
}
