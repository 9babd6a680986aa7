/*
 * Builds the tables of squad templates, squad types, sides and unit attributes, and answers
 * lookups by name against them. Prepare empties the tables and takes the squad types from
 * gTerrain; the sides and then the squad files are read after it. The public constructor also
 * publishes the arena as gSideArena, which ReadApart leaves alone. Attribute names have a hash
 * index beside them that must change whenever they do, so AddAttrib extends it and LoadSideData
 * rebuilds it. Choosing a squad filters the templates by side, type, cost and attribute tests.
 */
#include "world/units/SideArena.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/Tweak.h"
#include "data/UserFile.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/hash/KernelHash.h"
#include "kernel/maths/KernelRandom.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "world/content/TerrainTypes.h"

#include <cstdlib>
#include <cstring>
#include <utility>

CSideArena* gSideArena = nullptr;
std::uint32_t CSideArena::sLoadedSampleCount = 256;

CSideArena::CSideArena(const char* campaignFolder) {
  gSideArena = this;
  Prepare(campaignFolder);
  ReadSides(campaignFolder);
  ReadSquadFiles(campaignFolder);
}

// Uses the private default constructor, which does not touch gSideArena, and then takes the same
// three steps as the public one. With a null campaign folder, the sides come from the master file.
std::unique_ptr<CSideArena> CSideArena::ReadApart(const std::string& squadsPath) {
  std::unique_ptr<CSideArena> arena(new CSideArena());
  arena->Prepare(nullptr);
  arena->ReadSides(nullptr);
  arena->ReadSquadFilesAt(squadsPath);
  return arena;
}

// Must run before anything is read, because it wipes the name tables and the templates. gTerrain
// must already be filled, since the squad types are copied from it here and templates refer to
// them by index.
void CSideArena::Prepare(const char* campaignFolder) {
  if (campaignFolder) mCampaignFolder = campaignFolder;
  std::memset(mTemplateNames, 0, sizeof(mTemplateNames));
  std::memset(mSquadTypeNames, 0, sizeof(mSquadTypeNames));
  std::memset(mAttribNames, 0, sizeof(mAttribNames));
  std::memset(mArrayNames, 0, sizeof(mArrayNames));
  if (gTweak[TWEAK_AUTO_DOCS] != 0) WriteSquadDocs();
  ClearTemplates();
  for (std::uint32_t t = 0; t < gTerrain.squadTypeCount && t < MAX_SQUAD_TYPES; ++t)
    std::memcpy(mSquadTypeNames[t], gTerrain.squadTypes[t], ATTRIB_NAME_SIZE);
  mNumSquadTypes = gTerrain.squadTypeCount;
}

CSideArena::~CSideArena() {
  Free();
  // An arena from ReadApart can be destroyed while the game's own is in use, so the global is
  // cleared only by the arena it points to.
  if (gSideArena == this) gSideArena = nullptr;
}

void CSideArena::WriteSquadDocs() {
  char path[KERNEL_MAX_PATH];
  if (!UserFilePath("AUTODOCS/SQUADDEFS.TXT", path)) return;
  CUserFileWriter writer(path);
  if (!writer.File()) return;
  std::fputs(AUTODOC_HEADER, writer.File());
  for (std::int32_t a = 0; a < esaNumberOfSquadAttributes; ++a)
    std::fprintf(writer.File(), "//%s\n%s\n\n", GetSquadAttribDoc(a), GetSquadAttribName(a));
  writer.Commit();
}

void CSideArena::Free() {
  for (auto& t : mTemplates) t.reset();
  mSides.reset(0);
}

// Every name slot gets the placeholder, but the lookups stop at mNumSquadTemplates, so a search
// for that text does not find an unused slot.
void CSideArena::ClearTemplates() {
  for (std::uint32_t i = 0; i < MAX_SQUAD_TEMPLATES; ++i) {
    mTemplates[i].reset();
    std::snprintf(mTemplateNames[i], SQUAD_NAME_SIZE, "%s", "Undefined name");
  }
  mNumSquadTemplates = 0;
  mChecksum = 0;
}

// A campaign's SIDES.TXT replaces the master file as a whole; the two are not merged. Each chunk
// is one side, and its position in the file becomes the side's index.
void CSideArena::ReadSides(const char* campaignFolder) {
  char path[PARSER_FILE_NAME_MAX] = "DATA/SIDES.TXT";
  if (campaignFolder && campaignFolder[0]) {
    char campaignPath[PARSER_FILE_NAME_MAX];
    std::snprintf(campaignPath, sizeof(campaignPath), "%s/SIDES.TXT", campaignFolder);
    if (KernelFileExists(campaignPath)) std::snprintf(path, sizeof(path), "%s", campaignPath);
  }
  CParserFile file(path, nullptr, true, false);
  for (std::uint32_t c = 0; c < file.GetChunkCount(); ++c) {
    CParserChunk& chunk = *file.GetChunk(static_cast<std::int32_t>(c));
    // The size includes the terminating zero, so 27 characters fit and 28 are fatal. Without this
    // stop the copy below would cut the name, and two long names could become equal.
    if (std::strlen(chunk.GetName()) >= SQUAD_NAME_SIZE) KernelFatalErrorF("Side Name is too long (%s)", chunk.GetName());
    TSideRecord side{};
    std::snprintf(side.name, sizeof(side.name), "%s", chunk.GetName());
    KernelStrUpr(side.name);
    chunk.GetHex("UICOLOUR", side.uiColour);
    chunk.GetUnsigned("NATION", side.nation);
    mSides.add(side);
  }
}

std::int32_t CSideArena::FindSquadTemplate(const char* name) const {
  for (std::uint32_t i = 0; i < mNumSquadTemplates; ++i)
    if (KernelStricmp(mTemplateNames[i], name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t CSideArena::FindSquadTemplateExact(const char* name) const {
  for (std::uint32_t i = 0; i < mNumSquadTemplates; ++i)
    if (std::strcmp(mTemplateNames[i], name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t CSideArena::FindSquadType(const char* name) const {
  for (std::uint32_t i = 0; i < mNumSquadTypes; ++i)
    if (KernelStricmp(mSquadTypeNames[i], name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

// Runs through all sides without stopping, so that of two sides with the same name the later one
// wins; the template and type searches return the first instead.
std::int32_t CSideArena::FindSide(const char* name) const {
  std::int32_t found = -1;
  for (std::uint32_t i = 0; i < mSides.mArrayCount; ++i)
    if (KernelStricmp(mSides.mArray[i].name, name) == 0) found = static_cast<std::int32_t>(i);
  return found;
}

namespace {

// The name in capitals, padded with zeros, and its KernelStringHashNoCase; false when it is
// longer than any attribute name can be.
bool FoldAttribName(const char* name, unsigned char (&key)[ATTRIB_NAME_SIZE], std::uint32_t& hash) {
  std::memset(key, 0, sizeof key);
  hash = KERNEL_STRING_HASH_SEED;
  std::uint32_t length = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    // A name of 31 characters passes, because the loop ends at its zero; a 32nd character is
    // refused before it could take the last byte, which stays zero.
    if (length == ATTRIB_NAME_SIZE - 1) return false;
    const unsigned char folded = KernelFoldCase(*p);
    key[length++] = folded;
    hash = KernelStringHashStep(hash, folded);
  }
  return true;
}

}  // namespace

// Folds the name once, then probes from its hash slot until a free slot shows that the name is
// absent. The hash comparison spares most of the key comparisons, and the key comparison settles
// names that share a hash. Whole keys can be compared because both are padded with zeros.
std::int32_t CSideArena::FindAttrib(const char* name) const {
  alignas(8) unsigned char key[ATTRIB_NAME_SIZE];
  std::uint32_t hash;
  if (!FoldAttribName(name, key, hash)) return -1;
  for (std::uint32_t s = hash % ATTRIB_SLOT_COUNT; mAttribSlots[s] != 0; s = (s + 1) % ATTRIB_SLOT_COUNT) {
    // Slots hold index + 1 so that 0 can mean free: a slot value of 1 is attribute 0.
    const std::uint32_t i = mAttribSlots[s] - 1u;
    if (mAttribHashes[i] == hash && std::memcmp(mAttribKeys[i], key, ATTRIB_NAME_SIZE) == 0) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t CSideArena::FindAttribArray(const char* name) const {
  for (std::uint32_t i = 0; i < mNumArrays; ++i)
    if (KernelStricmp(mArrayNames[i], name) == 0) return static_cast<std::int32_t>(i);
  return -1;
}

const char* CSideArena::GetSquadTemplateName(std::uint32_t index) const {
  if (!(index < mNumSquadTemplates)) KernelFatalError("squadIndex < mNumSquadTemplates", __FILE__, __LINE__);
  return mTemplateNames[index];
}

const char* SquadTemplateName(std::uint32_t index) {
  if (!gSideArena) KernelFatalError("squadIndex < mNumSquadTemplates", __FILE__, __LINE__);
  return gSideArena->GetSquadTemplateName(index);
}

const char* CSideArena::GetSquadTypeName(std::uint32_t index) const {
  if (!(index < mNumSquadTypes)) KernelFatalError("index < mNumSquadTypes", __FILE__, __LINE__);
  return mSquadTypeNames[index];
}

// The name is stored before it is indexed, since IndexAttrib works from the stored copy, cut to 31
// characters if longer. Equal names are not looked for: a second one gets its own index, but
// FindAttrib keeps returning the first.
std::int32_t CSideArena::AddAttrib(const char* name) {
  if (mNumAttribs >= MAX_VALUE_ATTRIBS) return -1;
  std::snprintf(mAttribNames[mNumAttribs], ATTRIB_NAME_SIZE, "%s", name);
  IndexAttrib(mNumAttribs);
  return static_cast<std::int32_t>(mNumAttribs++);
}

// Slots are only ever added in index order, so of two equal names the lower index lies
// nearer the start of their run and is met first.
void CSideArena::IndexAttrib(std::uint32_t index) {
  FoldAttribName(mAttribNames[index], mAttribKeys[index], mAttribHashes[index]);
  // A taken slot sends the name to the next one, wrapping from 255 to 0. The search ends because
  // there are twice as many slots as attributes can exist.
  std::uint32_t s = mAttribHashes[index] % ATTRIB_SLOT_COUNT;
  while (mAttribSlots[s] != 0) s = (s + 1) % ATTRIB_SLOT_COUNT;
  mAttribSlots[s] = static_cast<std::uint8_t>(index + 1);
}

std::int32_t CSideArena::AddAttribArray(const char* name) {
  if (mNumArrays >= MAX_ARRAY_ATTRIBS) return -1;
  std::snprintf(mArrayNames[mNumArrays], ATTRIB_NAME_SIZE, "%s", name);
  return static_cast<std::int32_t>(mNumArrays++);
}

// Needed after the names are replaced as a block. The old slots must all go first, or they would
// lead to indices whose names have changed; adding in ascending order then keeps the lower of two
// equal names first.
void CSideArena::RehashAttribs() {
  std::memset(mAttribHashes, 0, sizeof mAttribHashes);
  std::memset(mAttribKeys, 0, sizeof mAttribKeys);
  std::memset(mAttribSlots, 0, sizeof mAttribSlots);
  for (std::uint32_t i = 0; i < mNumAttribs; ++i) IndexAttrib(i);
}

// The side records and the templates' codes have to change together, because side 0 owns code 1
// and side 1 owns code 2. Codes other than 1 and 2 are left as they are.
void CSideArena::SwapSides() {
  if (mSides.mArrayCount < 2) return;
  std::swap(mSides[0], mSides[1]);
  for (std::uint32_t i = 0; i < mNumSquadTemplates; ++i) {
    std::uint32_t& side = mTemplates[i]->mMadeBy;
    side = side == 1 ? 2u : side == 2 ? 1u : side;
  }
}

std::int32_t CSideArena::GetRandomSquadSfx(std::uint32_t squadTemplate, std::uint32_t sfxType) const {
  const CSquadTemplate& t = GetSquadTemplate(squadTemplate);
  if (sfxType >= MAX_SFX_TYPES || t.mSfxCount[sfxType] == 0) return -1;
  // The draw is made unsigned before the remainder, so a negative number cannot give a negative
  // index.
  return t.mSfx[sfxType][static_cast<std::uint32_t>(RandomNumber()) % t.mSfxCount[sfxType]];
}

namespace {

bool CriterionHolds(std::int32_t x, std::int32_t v, std::int32_t comparison) {
  // These four are the plain tests plus 100: 101 becomes 1, so x > v is asked, but an x of -1 has
  // already passed.
  if (comparison >= 99 && comparison <= 102) {
    if (x == -1) return true;
    comparison -= 100;
  }
  switch (comparison) {
    case -1: return x < v;
    case 0: return x == v;
    case 1: return x > v;
    case 2: return x != v;
    // Widened to 64 bits because the absolute value of the lowest 32-bit number does not fit in
    // 32. With v = -5, an x of 4 holds and 5 does not.
    case 3: return std::int64_t{x} < std::llabs(std::int64_t{v});
    default: return true;  // a comparison the game does not know asks nothing
  }
}

}  // namespace

std::uint32_t CSideArena::FindRandomSquadCandidates(std::int32_t side, const char* squadType, std::int32_t minCost,
                                                    std::int32_t maxCost, const TSquadCriterion* criteria,
                                                    std::uint32_t criterionCount, std::uint32_t (&candidates)[100]) const {
  std::int32_t type = FindSquadType(squadType);
  if (type < 0 || side < 0 || side > 1) return 0;
  // Side 0 gives 1 and side 1 gives 2. Templates are compared for equality with this, not masked,
  // so one whose code is 3 is a candidate for neither side.
  const std::uint32_t sideBit = 1u << side;

  std::int32_t attribs[MAX_SQUAD_CRITERIA];
  criterionCount = criterionCount > MAX_SQUAD_CRITERIA ? MAX_SQUAD_CRITERIA : criterionCount;
  // Names are resolved once here instead of for each template. An unknown attribute gives -1, and
  // its test is then skipped rather than failed.
  for (std::uint32_t c = 0; c < criterionCount; ++c) attribs[c] = FindAttrib(criteria[c].attrib);

  std::uint32_t count = 0;
  // The dearest template under minCost that passed every test, kept only while no real candidate
  // has been found. With a minimum of 100 and costs 40, 90, 90 it ends at the first 90, since an
  // equal cost does not replace it.
  std::int32_t below = -1;
  for (std::uint32_t i = 0; i < mNumSquadTemplates && count < 100; ++i) {
    const CSquadTemplate& t = *mTemplates[i];
    if (t.mMadeBy != sideBit || t.mSquadType != type || t.mCost > maxCost) continue;
    bool holds = true;
    for (std::uint32_t c = 0; c < criterionCount && holds; ++c)
      if (attribs[c] >= 0) holds = CriterionHolds(t.mAttribs[attribs[c]], criteria[c].value, criteria[c].comparison);
    if (!holds) continue;
    if (t.mCost >= minCost) {
      candidates[count++] = i;
    } else if (count == 0 && (below < 0 || t.mCost > mTemplates[below]->mCost)) {
      below = static_cast<std::int32_t>(i);
    }
  }
  if (count == 0 && below >= 0) candidates[count++] = static_cast<std::uint32_t>(below);
  return count;
}

// Both name tables are written at full size, unused entries included, because LoadSideData accepts
// only blocks of exactly that size.
void CSideArena::SaveSideData(std::FILE* file) const {
  std::fputs("\n[SIDEDATA]\n", file);
  WriteTagBinary(file, "AV", mAttribNames, sizeof(mAttribNames));
  WriteTagBinary(file, "AA", mArrayNames, sizeof(mArrayNames));
  WriteTagUnsigned(file, "AVC", mNumAttribs);
  WriteTagUnsigned(file, "AAC", mNumArrays);
}

bool CSideArena::LoadSideData(CParserFile& file) {
  CParserChunk* chunk = file.FindChunk("SIDEDATA");
  if (!chunk) {
    KernelWarning("WARNING: The battle has no SIDEDATA chunk");
    return false;
  }
  // Everything is read into temporaries and checked before a member changes, so a refused chunk
  // leaves names, counts and index as they were.
  auto names = std::make_unique<char[][ATTRIB_NAME_SIZE]>(MAX_VALUE_ATTRIBS);
  char arrays[MAX_ARRAY_ATTRIBS][ATTRIB_NAME_SIZE] = {};
  std::uint32_t numAttribs = 0, numArrays = 0;
  bool complete = chunk->GetBinary("AV", names.get(), MAX_VALUE_ATTRIBS * ATTRIB_NAME_SIZE) == MAX_VALUE_ATTRIBS * ATTRIB_NAME_SIZE;
  // The read stands before && complete so that it still runs when an earlier one has failed.
  complete = chunk->GetBinary("AA", arrays, sizeof(arrays)) == sizeof(arrays) && complete;
  complete = chunk->GetUnsigned("AVC", numAttribs) && complete;
  complete = chunk->GetUnsigned("AAC", numArrays) && complete;
  if (!complete || file.HasError() || numAttribs > MAX_VALUE_ATTRIBS || numArrays > MAX_ARRAY_ATTRIBS) {
    KernelWarning("WARNING: The battle's SIDEDATA chunk is damaged");
    return false;
  }
  for (std::uint32_t i = 0; i < MAX_VALUE_ATTRIBS; ++i) {
    // The bytes come from a file and may lack a terminator; without this zero, later string reads
    // would run on into the next name.
    names[i][ATTRIB_NAME_SIZE - 1] = 0;
    std::memcpy(mAttribNames[i], names[i], ATTRIB_NAME_SIZE);
  }
  for (std::uint32_t i = 0; i < MAX_ARRAY_ATTRIBS; ++i) {
    arrays[i][ATTRIB_NAME_SIZE - 1] = 0;
    std::memcpy(mArrayNames[i], arrays[i], ATTRIB_NAME_SIZE);
  }
  mNumAttribs = numAttribs;
  mNumArrays = numArrays;
  // The index still describes the previous names, and FindAttrib would give wrong answers until it
  // is rebuilt. This comes after mNumAttribs is set, since that count limits the rebuild.
  RehashAttribs();
  return true;
}
