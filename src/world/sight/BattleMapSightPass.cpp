// A sight pass: every viewer of every side sweeps its range, and the pass keeps what it
// found apart from the tiles until it ends. It compares the map with the last pass's copy, so
// that a viewer whose surroundings did not change keeps its last sweep, and reads each side's
// sight bytes only where a sweep reaches them.

#include "world/map/BattleMap.h"
#include "world/sight/SightPassTiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using sightpass::EightBytes;
using sightpass::HoldsForceVisible;
using sightpass::KindOf;
using sightpass::kSightPlanes;
using sightpass::SweepByte;

void CBattleMap::BeginSightPass() {
  // A pass left open gives the tiles what it found first.
  EndSightPass();
  if (mTiles.empty()) return;
  mPassWindow.resize(mTiles.size());
  // A sweep reads the bytes and kinds of a row 64 at a time, past the row's end at the last.
  mPassKinds.resize(mTiles.size() + 64);
  mPassSeen.resize(kSightPlanes * mTiles.size() + 64);
  // Emptied by every pass's end.
  if (mPassWritten.size() != mTiles.size()) mPassWritten.assign(mTiles.size(), 0);
  mPassRowsWritten.assign(static_cast<std::size_t>(mHeight), 0);
  // Each side's bytes are read the first time a sweep reaches them.
  mPassRowsRead.assign(static_cast<std::size_t>(kSightPlanes) * mHeight * ((mWidth + 63) / 64), 0);
  mPassKeepsSweeps = CompareWithLastPass();
  // The window rows kept from earlier passes stay, but for those holding a changed tile.
  if (!mPassChangesComplete || mPassRowsKept.size() != static_cast<std::size_t>(mHeight)) {
    mPassRowsKept.assign(static_cast<std::size_t>(mHeight), 0);
  } else {
    for (std::size_t i = 1; i < mPassChangedTiles.size(); i += 2) {
      const std::int32_t y = mPassChangedTiles[i];
      if (y >= 0 && y < mHeight) mPassRowsKept[static_cast<std::size_t>(y)] = 0;
    }
  }
  mPassViewers.clear();
  mLastViewerKept.assign(mLastViewers.size(), 0);
  mSightPassOpen = true;
}

namespace {

// A sight byte's place among what a sweep may leave: nothing, terrain only, seen.
std::int32_t SightRank(std::uint32_t value) { return value == 0 ? 0 : value == 2 ? 1 : value == 1 ? 2 : -1; }

// True when every side's byte of `now` is the one of `before` or one no sweep would change
// (seen where it was terrain only or nothing, terrain only where it was nothing).
bool SightOnlyGrew(std::uint32_t before, std::uint32_t now) {
  for (std::uint32_t shift = 0; shift < 32; shift += 8) {
    const std::uint32_t b = (before >> shift) & 0xFF, n = (now >> shift) & 0xFF;
    if (b != n && (SightRank(b) < 0 || SightRank(n) <= SightRank(b))) return false;
  }
  return true;
}

// Compares `now` with the copy `last` element by element, calling `changed(i)` for each that
// differs, and brings the copy up to date; a copy of another size is taken afresh and reports
// false.
template <class T, class Changed>
bool CompareAndCopy(const std::vector<T>& now, std::vector<T>& last, Changed&& changed) {
  if (last.size() != now.size()) {
    last = now;
    return false;
  }
  if (std::memcmp(now.data(), last.data(), now.size() * sizeof(T)) == 0) return true;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (now[i] != last[i]) {
      changed(i);
      last[i] = now[i];
    }
  return true;
}

}  // namespace

bool CBattleMap::CompareWithLastPass() {
  // Beyond this many changed tiles, every viewer is swept anyway.
  constexpr std::size_t kMostChanges = 2048;
  mPassChangedTiles.clear();
  auto changedTile = [&](std::int32_t x, std::int32_t y) { mPassChangedTiles.insert(mPassChangedTiles.end(), {x, y}); };
  // Every byte lowered at once since the last pass: every viewer is swept.
  bool keeps = !mLastViewers.empty() && mLastSight.size() == mTiles.size() && mLastTileFlags.size() == mTiles.size() &&
               !mSightCleared;
  mSightCleared = false;
  bool complete = mLastTileFlags.size() == mTiles.size();
  mLastSight.resize(mTiles.size());
  mLastTileFlags.resize(mTiles.size());
  // Where a tile is, worked out only for the few that changed: the whole map may be compared.
  auto tileX = [&](std::size_t i) { return static_cast<std::int32_t>(i % static_cast<std::size_t>(mWidth)); };
  auto tileY = [&](std::size_t i) { return static_cast<std::int32_t>(i / static_cast<std::size_t>(mWidth)); };
  auto compareTile = [&](std::size_t i) __attribute__((always_inline)) {
    const MapTile& tile = mTiles[i];
    const std::uint8_t flags = static_cast<std::uint8_t>((tile.blocking ? 1 : 0) | KindOf(tile) << 1 |
                                                         (HoldsForceVisible(tile) ? 8 : 0) | (tile.unit ? 16 : 0));
    const std::uint8_t before = mLastTileFlags[i];
    if (flags != before) [[unlikely]] {
      // A force-visible occupant kept the sweeps from its tile; now they would write it.
      if ((before & 8) && !(flags & 8)) keeps = false;
      if ((flags ^ before) & 7) changedTile(tileX(i), tileY(i));
      if ((flags & 8) && !(before & 8)) mForceVisibleTiles.push_back(static_cast<std::uint32_t>(i));
      mLastTileFlags[i] = flags;
    }
    if (tile.sight != mLastSight[i]) {
      // Outside the playable area sweeps clear the bytes; inside they only raise them. Once
      // one was lowered, every viewer is swept anyway.
      if (keeps && (!IsPlayable(tileX(i), tileY(i)) || !SightOnlyGrew(mLastSight[i], tile.sight))) keeps = false;
      mLastSight[i] = tile.sight;
    }
  };
  // Only tiles handed out for writing can have changed, and the sweeps' own writes are taken
  // when the pass ends; a force-visible occupant may stop being one where it stands.
  const std::vector<std::uint32_t> watched = std::move(mForceVisibleTiles);
  mForceVisibleTiles.clear();
  if (TakeNotedTiles(kSightReader, mComparedTiles)) {
    for (std::uint32_t i : mComparedTiles) compareTile(i);
    for (std::uint32_t i : watched) compareTile(i);
  } else {
    // Every tile is looked at: the pass's planes (sized by BeginSightPass) take every side's
    // bytes on the way.
    const std::size_t plane = mTiles.size();
    for (std::size_t i = 0; i < plane; ++i) {
      compareTile(i);
      const bool forceVisible = (mLastTileFlags[i] & 8) != 0;
      for (std::uint32_t side = 0; side < kSightPlanes; ++side)
        mPassSeen[side * plane + i] = SweepByte(forceVisible, mTiles[i].sight, side);
    }
    std::fill(mPassRowsRead.begin(), mPassRowsRead.end(), 1);
  }
  // Those still force-visible are watched on.
  for (std::uint32_t i : watched)
    if (i < mTiles.size() && (mLastTileFlags[i] & 8)) mForceVisibleTiles.push_back(i);
  std::sort(mForceVisibleTiles.begin(), mForceVisibleTiles.end());
  mForceVisibleTiles.erase(std::unique(mForceVisibleTiles.begin(), mForceVisibleTiles.end()), mForceVisibleTiles.end());
  // The tiles on both sides of a changed edge, and the four around a changed corner; when
  // nothing wrote either since the copies were brought up to date, the copies hold them.
  if (mGroundMayDiffer) {
    mGroundMayDiffer = false;
    complete &= CompareGroundWithLastPass(changedTile);
  }
  mPassChangesComplete = complete;
  return keeps && complete && mPassChangedTiles.size() / 2 <= kMostChanges;
}

template <class Changed>
bool CBattleMap::CompareGroundWithLastPass(Changed&& changedTile) {
  bool complete = true;
  complete &= CompareAndCopy(mHorizontalEdges, mLastHorizontalEdges, [&](std::size_t i) {
    const std::int32_t x = static_cast<std::int32_t>(i % static_cast<std::size_t>(mWidth));
    const std::int32_t y = static_cast<std::int32_t>(i / static_cast<std::size_t>(mWidth));
    changedTile(x, y - 1);
    changedTile(x, y);
  });
  complete &= CompareAndCopy(mVerticalEdges, mLastVerticalEdges, [&](std::size_t i) {
    const std::int32_t x = static_cast<std::int32_t>(i / static_cast<std::size_t>(mHeight));
    const std::int32_t y = static_cast<std::int32_t>(i % static_cast<std::size_t>(mHeight));
    changedTile(x - 1, y);
    changedTile(x, y);
  });
  complete &= CompareAndCopy(mHeights, mLastHeights, [&](std::size_t i) {
    const std::size_t row = static_cast<std::size_t>(mWidth) + 1;
    const std::int32_t x = static_cast<std::int32_t>(i % row);
    const std::int32_t y = static_cast<std::int32_t>((i / row) % (static_cast<std::size_t>(mHeight) + 1));
    for (std::int32_t dy = -1; dy <= 0; ++dy)
      for (std::int32_t dx = -1; dx <= 0; ++dx) changedTile(x + dx, y + dy);
  });
  return complete;
}

bool CBattleMap::KeepsLastSweep(const TSightViewer& viewer) {
  auto [first, last] = std::equal_range(mLastViewers.begin(), mLastViewers.end(), viewer);
  std::size_t at = static_cast<std::size_t>(first - mLastViewers.begin());
  const std::size_t end = static_cast<std::size_t>(last - mLastViewers.begin());
  while (at < end && mLastViewerKept[at]) ++at;
  if (at == end) return false;
  // Every tile the sweep reads lies within a tile of its range; a margin more for the edges
  // and corners it shares with the tiles around.
  const std::int32_t reach = std::max(0, viewer.range / 10) + 2;
  for (std::size_t i = 0; i < mPassChangedTiles.size(); i += 2)
    if (std::abs(mPassChangedTiles[i] - viewer.x) <= reach && std::abs(mPassChangedTiles[i + 1] - viewer.y) <= reach)
      return false;
  mLastViewerKept[at] = 1;
  return true;
}

void CBattleMap::ReadPassRows(std::uint32_t side, std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  x0 = std::max(0, x0);
  x1 = std::min(mWidth - 1, x1);
  y0 = std::max(0, y0);
  y1 = std::min(mHeight - 1, y1);
  if (x0 > x1) return;
  const std::size_t plane = mTiles.size();
  const std::int32_t blocks = (mWidth + 63) / 64;
  for (std::int32_t y = y0; y <= y1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * mWidth;
    const MapTile* tile = mTiles.data() + row;
    // The window's rows are kept from pass to pass.
    if (!mPassRowsKept[static_cast<std::size_t>(y)]) {
      FillSightWindow(mPassWindow.data() + row, 0, y, mWidth - 1, y);
      for (std::int32_t x = 0; x < mWidth; ++x) mPassKinds[row + x] = KindOf(tile[x]);
      mPassRowsKept[static_cast<std::size_t>(y)] = 1;
    }
    // The side's bytes are read by each pass, 64 tiles of a row at a time, from the copies the
    // comparison with the last pass brought up to date: the sight words, and which tiles hold
    // an occupant (whether it is force-visible is the unit's, so it is asked each time).
    std::uint8_t* read = mPassRowsRead.data() + (static_cast<std::size_t>(side) * mHeight + y) * blocks;
    std::uint8_t* __restrict seen = mPassSeen.data() + side * plane + row;
    const std::uint32_t* __restrict words = mLastSight.data() + row;
    std::uint8_t* flags = mLastTileFlags.data() + row;
    for (std::int32_t b = x0 / 64; b <= x1 / 64; ++b) {
      if (read[b]) continue;
      read[b] = 1;
      const std::int32_t end = std::min(mWidth, b * 64 + 64);
      for (std::int32_t x = b * 64; x < end; ++x) seen[x] = static_cast<std::uint8_t>(words[x] >> (8 * side));
      for (std::int32_t x = b * 64; x < end; ++x) {
        if (x + 8 <= end && (EightBytes(flags + x) & 0x1010101010101010ull) == 0) {
          x += 7;
          continue;
        }
        if (!(flags[x] & 16) || !HoldsForceVisible(tile[x])) continue;
        seen[x] = 1;
        // Made force-visible since the last pass where nothing wrote the tile: watched from
        // now on, as though the comparison had found it.
        if (!(flags[x] & 8)) {
          flags[x] |= 8;
          mForceVisibleTiles.push_back(static_cast<std::uint32_t>(row + x));
        }
      }
    }
  }
}

void CBattleMap::EndSightPass() {
  if (!mSightPassOpen) return;
  mSightPassOpen = false;
  const std::size_t plane = mTiles.size();
  if (mPassWritten.size() != plane || mPassRowsWritten.size() != static_cast<std::size_t>(mHeight) ||
      mLastSight.size() != plane) {
    // The map was resized through the pass: what it found is of no tile now.
    mPassWritten.assign(plane, 0);
    return;
  }
  // The bytes the sweeps wrote, with the copy the next pass compares with.
  for (std::int32_t y = 0; y < mHeight; ++y) {
    if (!mPassRowsWritten[static_cast<std::size_t>(y)]) continue;
    mPassRowsWritten[static_cast<std::size_t>(y)] = 0;
    const std::size_t row = static_cast<std::size_t>(y) * mWidth;
    std::uint8_t* written = mPassWritten.data() + row;
    for (std::int32_t x = 0; x < mWidth; ++x) {
      if (x + 8 <= mWidth && EightBytes(written + x) == 0) {
        x += 7;
        continue;
      }
      const std::uint32_t sides = written[x];
      if (!sides) continue;
      written[x] = 0;
      // The copy holds every tile's word through the pass, so the tile itself, far apart from
      // the next in memory, is only written, and only where a byte changed.
      const std::uint32_t before = mLastSight[row + x];
      std::uint32_t sight = before;
      for (std::uint32_t side = 0; side < kSightPlanes; ++side)
        if ((sides >> side) & 1)
          sight = (sight & ~(0xFFu << (8 * side))) | static_cast<std::uint32_t>(mPassSeen[side * plane + row + x]) << (8 * side);
      if (sight == before) continue;
      mTiles[row + x].sight = sight;
      mLastSight[row + x] = sight;
    }
  }
  mLastViewers = mPassViewers;
  std::sort(mLastViewers.begin(), mLastViewers.end());
}
