/*
 * Holds short texts pinned to points in the world, lets them drift and fade, and draws them at
 * their projected place on the screen. The live entries fill the front of a fixed array up to
 * mCount, and removal moves the last one into the gap, so neither an index nor a pointer to an
 * entry outlasts a removal. An entry shows either words looked up by tag or literal text, told
 * apart by one flag that also decides what is saved. A text is filled in first and then measured,
 * because drawing relies on the stored rectangle. Update ages the entries and Draw only reads
 * them.
 */
#include "world/map/BattleTextManager.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserWrite.h"
#include "data/StringStore.h"
#include "kernel/diagnostics/KernelRefusal.h"
#include "kernel/diagnostics/KernelReport.h"
#include "script/ScriptStateStore.h"
#include "world/state/RecordBytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Cuts the text one short of the field and fills the rest with zeros, so it is always ended and
// leaves no remains of a longer one. A null text gives an empty field.
void CopyText(char16_t (&out)[BATTLE_TEXT_SIZE], const char16_t* text) {
  std::uint32_t n = 0;
  for (; text && text[n] && n + 1 < BATTLE_TEXT_SIZE; ++n) out[n] = text[n];
  std::fill(out + n, out + BATTLE_TEXT_SIZE, u'\0');
}

void CopyTag(char (&out)[BATTLE_TEXT_TAG_SIZE], const char* tag) {
  std::memset(out, 0, sizeof(out));
  // One byte less than the field is copied, so the zero set above ends even a tag that is cut.
  if (tag) std::strncpy(out, tag, sizeof(out) - 1);
}

// The battle-text record, as the state keeps it.
template <class Text, class Io>
constexpr void VisitEntry(Text& e, Io& io) {
  // Writing and reading both go through this visit, so the order and width of these calls are the
  // stored layout; changing them makes existing states unreadable.
  for (auto& p : e.position) io.F32(p);
  for (auto& r : e.rect) io.I32(r);
  io.F32(e.drift);
  io.I32(e.life);
  io.U16(e.font);
  io.U16(e.flags);
  io.U32(e.colour);
  io.F32(e.driftSpeed);
  io.Bytes(e.tag, sizeof(e.tag));
  for (auto& c : e.text) io.U16(c);
  io.I32(e.id);
}
static_assert(RecordSize<TBattleText>([](auto& r, auto& io) { VisitEntry(r, io); }) == BATTLE_TEXT_RECORD_SIZE);

// The words of a tag text come from the local string tables and every rectangle from the
// local fonts: the record keeps neither (both are taken again when it is read), so that the
// battle state is the same bytes whatever language or fonts a machine has.
void WriteEntry(const TBattleText& e, std::uint8_t* bytes) {
  // Works on a copy, since the live entry still needs its words and rectangle for drawing.
  TBattleText kept = e;
  std::fill(std::begin(kept.rect), std::end(kept.rect), 0);
  if (!(kept.flags & BATTLE_TEXT_LITERAL)) std::fill(std::begin(kept.text), std::end(kept.text), u'\0');
  CRecordOut out(bytes, BATTLE_TEXT_RECORD_SIZE);
  VisitEntry(kept, out);
}

void ReadEntry(TBattleText& e, const std::uint8_t* bytes) {
  CRecordIn in(bytes, BATTLE_TEXT_RECORD_SIZE);
  VisitEntry(e, in);
  // Saved states come from other players: both texts end inside their fields.
  e.tag[BATTLE_TEXT_TAG_SIZE - 1] = '\0';
  e.text[BATTLE_TEXT_SIZE - 1] = u'\0';
}

// Screen positions far off the screen only need to stay off it.
std::int32_t ScreenUnits(float v) {
  // Negated so that NaN lands here too; casting NaN or a float beyond the integer's range is
  // undefined.
  if (!(v > -1.0e6f)) return -1000000;
  if (v > 1.0e6f) return 1000000;
  return static_cast<std::int32_t>(v);
}

// A row-vector point (x, y, z, 1) times a 4 x 4 matrix.
void Transform(const float (&p)[3], const float (&m)[4][4], float (&out)[4]) {
  for (int c = 0; c < 4; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}

}  // namespace

// Takes the next slot, zeroed, so flags, drift, tag, text and rectangle start empty. When the
// array is full it returns null, and the callers drop the new text without a word.
TBattleText* CBattleTextManager::AddEntry(const float (&position)[3], std::uint16_t font, std::uint32_t colour,
                                          float driftSpeed, std::int32_t life, std::int32_t id) {
  if (mCount >= MAX_BATTLE_TEXTS) return nullptr;
  TBattleText& e = mEntries[mCount++];
  std::memset(&e, 0, sizeof(e));
  std::memcpy(e.position, position, sizeof(e.position));
  e.font = font;
  e.colour = colour;
  e.driftSpeed = driftSpeed;
  e.life = life;
  e.id = id;
  return &e;
}

void CBattleTextManager::TakeTagText(TBattleText& entry) {
  CopyText(entry.text, gStringStore ? gStringStore->GetString(entry.tag) : nullptr);
}

// Must follow a change of text or font. Without a renderer the rectangle stays empty.
void CBattleTextManager::Measure(TBattleText& entry) {
  std::memset(entry.rect, 0, sizeof(entry.rect));
  if (mRenderer) mRenderer->MeasureText(entry.text, entry.font, entry.rect);
}

void CBattleTextManager::ShowTextMarker(const float (&position)[3], const char* tag, std::uint16_t font,
                                        std::uint32_t colour, float driftSpeed, std::int32_t life, std::int32_t id) {
  TBattleText* e = AddEntry(position, font, colour, driftSpeed, life, id);
  if (!e) return;
  CopyTag(e->tag, tag);
  TakeTagText(*e);
  Measure(*e);
}

void CBattleTextManager::ShowLiteralText(const float (&position)[3], const char16_t* text, std::uint16_t font,
                                         std::uint32_t colour, float driftSpeed, std::int32_t life, std::int32_t id) {
  TBattleText* e = AddEntry(position, font, colour, driftSpeed, life, id);
  if (!e) return;
  // Marks the words as the entry's own: ReadState then does not replace them by a tag lookup, and
  // WriteMarkers leaves the entry out.
  e->flags = BATTLE_TEXT_LITERAL;
  CopyText(e->text, text);
  Measure(*e);
}

// The index must be below mCount. Another entry may now sit at that index, so loops that remove
// look at it again before moving on.
void CBattleTextManager::RemoveEntry(std::uint32_t index) {
  mEntries[index] = mEntries[--mCount];
  std::memset(&mEntries[mCount], 0, sizeof(TBattleText));
}

void CBattleTextManager::HideTextMarker(std::int32_t id) {
  for (std::uint32_t i = 0; i < mCount;) {
    if (mEntries[i].id == id) {
      RemoveEntry(i);
    } else {
      ++i;
    }
  }
}

void CBattleTextManager::SetVisibilityTextMarker(std::int32_t id, bool visible) {
  for (std::uint32_t i = 0; i < mCount; ++i) {
    if (mEntries[i].id == id) SetEntryVisible(mEntries[i], visible);
  }
}

void CBattleTextManager::SetEntryVisible(TBattleText& entry, bool visible) {
  if (visible) {
    entry.flags &= static_cast<std::uint16_t>(~BATTLE_TEXT_HIDDEN);
  } else {
    entry.flags |= BATTLE_TEXT_HIDDEN;
  }
}

void CBattleTextManager::SetTextTag(TBattleText& entry, const char* tag) {
  CopyTag(entry.tag, tag);
  TakeTagText(entry);
  // Without the literal flag the words are not saved but looked up by tag when a state is read.
  entry.flags &= static_cast<std::uint16_t>(~BATTLE_TEXT_LITERAL);
}

void CBattleTextManager::SetLiteralText(TBattleText& entry, const char16_t* text) {
  CopyTag(entry.tag, nullptr);
  CopyText(entry.text, text);
  entry.flags |= BATTLE_TEXT_LITERAL;
}

// A life of 0 removes the entry, a positive one counts down and drifts, and a negative one stays
// in place without end. A text shown with life 3 lasts three updates and goes in the fourth.
void CBattleTextManager::Update() {
  for (std::uint32_t i = 0; i < mCount;) {
    TBattleText& e = mEntries[i];
    if (e.life == 0) {
      RemoveEntry(i);
      continue;
    }
    if (e.life > 0) {
      --e.life;
      e.drift += e.driftSpeed;
    }
    ++i;
  }
}

// Keeps the camera's matrices even when there is no renderer, then projects each visible entry and
// draws it with its bottom centre on that point.
void CBattleTextManager::Draw(const TBattleTextCamera& camera) {
  std::memcpy(mView, camera.view, sizeof(mView));
  std::memcpy(mProjection, camera.projection, sizeof(mProjection));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0.0f;
      // View comes before projection because Transform multiplies points as rows from the left.
      for (int k = 0; k < 4; ++k) sum += mView[r][k] * mProjection[k][c];
      mViewProjection[r][c] = sum;
    }
  if (!mRenderer) return;
  for (std::uint32_t i = 0; i < mCount; ++i) {
    const TBattleText& e = mEntries[i];
    if (e.flags & BATTLE_TEXT_HIDDEN) continue;
    const std::int32_t life = e.life;
    const float drift = e.drift;
    float p[4];
    Transform(e.position, mViewProjection, p);
    if (p[2] * p[3] <= 0.0f) continue;   // behind the camera
    // Projected x and y run from -1 to 1: x 0 on a screen 1280 wide gives 640. The y axis is
    // turned over because screen rows count downwards.
    float sx = (p[0] / p[3] + 1.0f) / 2.0f * camera.screenWidth;
    float sy = (1.0f - p[1] / p[3]) / 2.0f * camera.screenHeight;
    std::int32_t width = e.rect[2] - e.rect[0], height = e.rect[3] - e.rect[1];
    std::int32_t rect[4];
    // With sx 400 and a width of 51 the text spans 375 to 426. The right edge is taken from the
    // left one, so an odd width loses no pixel to the halving.
    rect[0] = ScreenUnits(sx) - width / 2;
    rect[2] = rect[0] + width;
    // Drift is in screen pixels and is subtracted, so a positive drift speed makes the text rise.
    rect[3] = ScreenUnits(sy - drift);
    rect[1] = rect[3] - height;
    // The text fades over its last 31 updates: life 32 is still opaque, life 16 gives 128. A
    // negative life does not fade.
    std::uint32_t alpha = life < 0 ? 255u : std::min<std::uint32_t>(static_cast<std::uint32_t>(life) * 8u, 255u);
    std::uint32_t colour = (e.colour & 0x00FFFFFFu) | alpha << 24;
    if (e.driftSpeed == 0.0f && life >= 0) {
      mRenderer->DrawTextUnscaled(e.text, rect, e.font, colour);
    } else {
      // The fifth argument has no colour and a quarter of the text's alpha, 63 when opaque, so it
      // fades along with the text.
      mRenderer->DrawTextEx(e.text, rect, e.font, colour, (alpha / 4) << 24, 1.0f);
    }
  }
}

void CBattleTextManager::WriteMarkers(std::FILE* file) const {
  std::uint32_t number = 0;
  for (std::uint32_t i = 0; i < mCount; ++i) {
    const TBattleText& e = mEntries[i];
    if (e.id < FIRST_SCENARIO_MARKER_ID || (e.flags & BATTLE_TEXT_LITERAL)) continue;
    // The number counts written entries only. ReadMarkers stops at the first missing section, so a
    // gap would lose the markers after it.
    std::fprintf(file, "\n[BTEXT%u]\n", number++);
    WriteTagInt(file, "ID", e.id);
    WriteTagVectorCommas(file, "POS", e.position);
    WriteTagUnsigned(file, "FONT", e.font);
    WriteTagHex(file, "COLOUR", e.colour);
    if (e.tag[0]) WriteTagString(file, "TAG", e.tag);   // an empty TAG line would not read
  }
}

// Replaces all entries, not only the scenario's markers, and reads sections from BTEXT0 up to the
// first missing one or a full array.
void CBattleTextManager::ReadMarkers(CParserFile& file) {
  mCount = 0;
  std::memset(mEntries, 0, sizeof(mEntries));
  for (std::uint32_t n = 0; n < MAX_BATTLE_TEXTS; ++n) {
    char name[16];
    std::snprintf(name, sizeof(name), "BTEXT%u", n);
    CParserChunk* chunk = file.FindChunk(name);
    if (!chunk) break;
    TBattleText& e = mEntries[mCount++];
    chunk->GetValue("ID", e.id);
    chunk->GetVector("POS", e.position);
    std::uint32_t font = 0;
    if (chunk->GetUnsigned("FONT", font)) e.font = static_cast<std::uint16_t>(font);
    chunk->GetHex("COLOUR", e.colour);
    const char* tag = nullptr;
    if (chunk->GetString("TAG", tag)) CopyTag(e.tag, tag);
    TakeTagText(e);
    Measure(e);
    // A negative life keeps the marker until it is hidden by its id.
    e.life = -1;
  }
}

// Stores the count and then only the live records in one block, the two pieces ReadState takes
// back.
void CBattleTextManager::WriteState(CScriptStateStore& store) const {
  std::uint8_t count[4];
  KernelWriteLE32(count, mCount);
  store.Write(count, sizeof(count));
  auto bytes = std::make_unique<std::uint8_t[]>(MAX_BATTLE_TEXTS * BATTLE_TEXT_RECORD_SIZE);
  for (std::uint32_t i = 0; i < mCount; ++i) WriteEntry(mEntries[i], &bytes[i * BATTLE_TEXT_RECORD_SIZE]);
  store.Write(bytes.get(), mCount * BATTLE_TEXT_RECORD_SIZE);
}

void CBattleTextManager::ReadState(CScriptStateStore& store) {
  std::uint8_t countBytes[4];
  store.Read(countBytes, sizeof(countBytes));
  std::uint32_t count = KernelReadLE32(countBytes);
  // Checked before the records are read, since the count sets how many bytes go into the buffer
  // and how many entries are filled.
  if (count > MAX_BATTLE_TEXTS)
    KernelFatalErrorF("Too many battle texts in the saved state: %u, max is %u", count, MAX_BATTLE_TEXTS);
  auto bytes = std::make_unique<std::uint8_t[]>(MAX_BATTLE_TEXTS * BATTLE_TEXT_RECORD_SIZE);
  store.Read(bytes.get(), count * BATTLE_TEXT_RECORD_SIZE);
  std::memset(mEntries, 0, sizeof(mEntries));
  mCount = count;
  // Tag texts come from the current string table, so a saved battle shows today's language.
  for (std::uint32_t i = 0; i < mCount; ++i) {
    TBattleText& e = mEntries[i];
    ReadEntry(e, &bytes[i * BATTLE_TEXT_RECORD_SIZE]);
    if (!(e.flags & BATTLE_TEXT_LITERAL)) TakeTagText(e);
    // Every entry is measured again, as the record carries no rectangle.
    Measure(e);
  }
}

// Copies all entries first, so a refused state leaves the texts as they were, even if the read had
// already replaced some.
bool CBattleTextManager::ReadUntrustedState(CScriptStateStore& store, std::string& reason) {
  auto entries = std::make_unique<TBattleText[]>(MAX_BATTLE_TEXTS);
  std::copy(mEntries, mEntries + MAX_BATTLE_TEXTS, entries.get());
  const std::uint32_t count = mCount;
  if (KernelReadRefusing([&] { ReadState(store); }, reason)) return true;
  std::copy(entries.get(), entries.get() + MAX_BATTLE_TEXTS, mEntries);
  mCount = count;
  return false;
}

// Moves the texts by the given offset and holds them on a map of w by h tiles. For 10 by 8 tiles x
// stays within 0 to 320 and z within -256 to 0. Neither size may be negative, or the clamp's
// bounds would cross.
void CBattleTextManager::ShiftEntries(float dx, float dz, std::int32_t w, std::int32_t h) {
  float right = 32.0f * static_cast<float>(w), bottom = -32.0f * static_cast<float>(h);
  for (std::uint32_t i = 0; i < mCount; ++i) {
    float* p = mEntries[i].position;
    p[0] = std::clamp(p[0] + dx, 0.0f, right);
    p[2] = std::clamp(p[2] + dz, bottom, 0.0f);
  }
}
