// The fan of a sight range: every line from a viewer to the tiles within its range, as one
// tree of the tiles they pass (lines share their first tiles), numbered so that a node's lines
// are one run, with each line's path and its crossings of every tile's edges worked out once.
// A fan depends on its range alone and is shared by every map of the process.

#include "world/map/BattleMap.h"
#include "world/sight/SightEdgeCrossing.h"
#include "world/sight/SightTraceWalk.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

const CBattleMap::TSightFan& CBattleMap::SightFan(std::int32_t range) {
  for (const TSightFan* fan : mSightFans)
    if (fan->range == range) return *fan;
  mSightFans.push_back(&SharedSightFan(range));
  return *mSightFans.back();
}

namespace {

std::mutex gSightFansLock;

}  // namespace

const CBattleMap::TSightFan& CBattleMap::SharedSightFan(std::int32_t range) {
  // A fan depends on its range alone and never changes once built, so every map of the process
  // shares one a range: a battle loaded after another builds none again.
  static std::vector<std::unique_ptr<const TSightFan>> fans;
  const std::lock_guard<std::mutex> lock(gSightFansLock);
  for (const auto& fan : fans)
    if (fan->range == range) return *fan;
  fans.push_back(std::make_unique<const TSightFan>(BuildSightFan(range)));
  return *fans.back();
}

CBattleMap::TSightFan CBattleMap::BuildSightFan(std::int32_t range) {
  TSightFan fan;
  fan.range = range;
  fan.radius = std::max(0, range / 10);
  const std::int32_t r = fan.radius, span = 2 * r + 1;
  // The tree as it grows: children in a list, and the line that ends at a node and the one
  // whose target it is.
  struct Grown {
    std::int16_t dx, dy;
    std::uint8_t side;
    std::int32_t firstChild, nextSibling, endsLine, targetLine;
  };
  std::vector<Grown> tree{Grown{0, 0, 0, -1, -1, -1, -1}};
  std::vector<std::int16_t> targets;
  const std::int64_t rangeSquared = static_cast<std::int64_t>(range) * range;
  for (std::int32_t dy = -r; dy <= r; ++dy)
    for (std::int32_t dx = -r; dx <= r; ++dx)
      if (range >= 0 && (static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy) * 100 <= rangeSquared)
        targets.insert(targets.end(), {static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy)});
  const std::int32_t lines = static_cast<std::int32_t>(targets.size() / 2);
  for (std::int32_t k = 0; k < lines; ++k) {
    const std::int16_t tdx = targets[2 * k], tdy = targets[2 * k + 1];
    std::int32_t node = 0;
    auto visit = [&](std::int32_t x, std::int32_t y, std::uint8_t side) {
      std::int32_t c = tree[node].firstChild;
      while (c >= 0 && !(tree[c].dx == x && tree[c].dy == y && tree[c].side == side)) c = tree[c].nextSibling;
      if (c < 0) {
        c = static_cast<std::int32_t>(tree.size());
        tree.push_back(Grown{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), side, -1, tree[node].firstChild, -1, -1});
        tree[node].firstChild = c;
      }
      node = c;
      if (x == tdx && y == tdy) tree[c].targetLine = k;
    };
    if (tdx == 0 && tdy == 0) tree[0].targetLine = k;
    for (TSightTraceWalk walk(0, 0, tdx, tdy); !walk.Done(); walk.Step()) {
      if (walk.x != 0 || walk.y != 0) visit(walk.x, walk.y, 0);
      if (walk.AtCorner()) visit(walk.x + walk.stepX, walk.y, 1);
    }
    tree[node].endsLine = k;
  }

  // Depth first, numbering the lines as their last nodes are reached.
  std::vector<std::uint32_t> lineId(static_cast<std::size_t>(lines));
  fan.nodes.reserve(tree.size());
  fan.lineTarget.resize(targets.size());
  fan.lineAt.assign(static_cast<std::size_t>(span) * span, 0);
  std::uint32_t numbered = 0;
  struct Open {
    std::int32_t grown;
    std::uint32_t flat;
    std::int32_t child;
  };
  std::vector<Open> stack;
  std::vector<std::int32_t> grownOf;
  grownOf.reserve(tree.size());
  auto enter = [&](std::int32_t g, std::uint16_t depth, bool afterSide) {
    const Grown& n = tree[static_cast<std::size_t>(g)];
    const std::uint32_t flat = static_cast<std::uint32_t>(fan.nodes.size());
    const std::uint32_t at = static_cast<std::uint32_t>((n.dy + r + 1) * (span + 2) + n.dx + r + 1);
    fan.nodes.push_back(TSightFanNode{n.dx, n.dy, n.side, static_cast<std::uint8_t>(afterSide), depth, 0, numbered, 0, -1, at, 0});
    fan.depth = std::max<std::uint32_t>(fan.depth, depth);
    grownOf.push_back(g);
    if (n.endsLine >= 0) {
      const std::int32_t k = n.endsLine;
      lineId[static_cast<std::size_t>(k)] = numbered;
      fan.lineTarget[2 * numbered] = targets[2 * k];
      fan.lineTarget[2 * numbered + 1] = targets[2 * k + 1];
      fan.lineAt[static_cast<std::size_t>(targets[2 * k + 1] + r) * span + (targets[2 * k] + r)] = numbered;
      ++numbered;
    }
    stack.push_back(Open{g, flat, n.firstChild});
  };
  enter(0, 0, false);
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.child >= 0) {
      const std::int32_t child = top.child;
      top.child = tree[static_cast<std::size_t>(child)].nextSibling;
      const TSightFanNode& parent = fan.nodes[top.flat];
      enter(child, static_cast<std::uint16_t>(parent.depth + 1), parent.side != 0);
      continue;
    }
    TSightFanNode& done = fan.nodes[top.flat];
    done.end = static_cast<std::uint32_t>(fan.nodes.size());
    done.lineHi = numbered;
    stack.pop_back();
  }
  // Targets by line number, now that lines have them.
  for (std::size_t f = 0; f < fan.nodes.size(); ++f) {
    const std::int32_t k = tree[static_cast<std::size_t>(grownOf[f])].targetLine;
    if (k >= 0) fan.nodes[f].targetLine = static_cast<std::int32_t>(lineId[static_cast<std::size_t>(k)]);
  }
  // Where each node's crossings start, one for each line through it, in the order of the
  // lines; each is worked out the first time a sweep asks for it.
  std::uint32_t start = 0;
  for (TSightFanNode& node : fan.nodes) node.crossAt = std::exchange(start, start + (node.lineHi - node.lineLo));
  fan.crossings.assign(start, kCrossingsUnknown);
  // Each line's path, its node at depth d the (d - 1)th: a line goes one level deeper a tile.
  fan.pathAt.assign(numbered + 1, 0);
  for (std::size_t f = 1; f < fan.nodes.size(); ++f)
    for (std::uint32_t line = fan.nodes[f].lineLo; line < fan.nodes[f].lineHi; ++line)
      fan.pathAt[line + 1] = std::max<std::uint32_t>(fan.pathAt[line + 1], fan.nodes[f].depth);
  for (std::uint32_t line = 0; line < numbered; ++line) fan.pathAt[line + 1] += fan.pathAt[line];
  fan.pathSteps.resize(fan.pathAt[numbered]);
  for (std::size_t f = 1; f < fan.nodes.size(); ++f) {
    const TSightFanNode& node = fan.nodes[f];
    for (std::uint32_t line = node.lineLo; line < node.lineHi; ++line) {
      const std::uint32_t k = fan.pathAt[line] + node.depth - 1;
      fan.pathSteps[k] = node.at | static_cast<std::uint32_t>(node.side) << 24 | static_cast<std::uint32_t>(node.afterSide) << 25 |
                         static_cast<std::uint32_t>(node.targetLine == static_cast<std::int32_t>(line)) << 26 | kEdgesUnknown |
                         static_cast<std::uint64_t>(f) << 40;
    }
  }
  // Every line's crossings of every tile it walks, worked out now rather than as sweeps first
  // ask, so that a fan shared by maps is never written to.
  for (std::size_t f = 0; f < fan.nodes.size(); ++f) {
    const TSightFanNode& node = fan.nodes[f];
    for (std::uint32_t line = node.lineLo; line < node.lineHi; ++line) {
      const std::int32_t tdx = fan.lineTarget[2 * line], tdy = fan.lineTarget[2 * line + 1];
      const std::uint32_t known = FanLineCrossingCodes(tdx, tdy, node.dx, node.dy);
      fan.crossings[node.crossAt + line - node.lineLo] = static_cast<std::uint16_t>(known);
      if (f > 0) {
        std::uint64_t& step = fan.pathSteps[fan.pathAt[line] + node.depth - 1];
        step = (step & ~(0xFFull << 32)) | PathEdges(static_cast<std::uint16_t>(known));
      }
    }
  }
  return fan;
}

bool CBattleMap::SightFanMatchesFreshBuild(std::int32_t range) {
  const TSightFan& kept = SharedSightFan(range);
  const TSightFan fresh = BuildSightFan(range);
  auto sameNodes = [](const TSightFanNode& a, const TSightFanNode& b) {
    return a.dx == b.dx && a.dy == b.dy && a.side == b.side && a.afterSide == b.afterSide && a.depth == b.depth &&
           a.end == b.end && a.lineLo == b.lineLo && a.lineHi == b.lineHi && a.targetLine == b.targetLine &&
           a.at == b.at && a.crossAt == b.crossAt;
  };
  return kept.range == fresh.range && kept.radius == fresh.radius && kept.depth == fresh.depth &&
         std::equal(kept.nodes.begin(), kept.nodes.end(), fresh.nodes.begin(), fresh.nodes.end(), sameNodes) &&
         kept.lineAt == fresh.lineAt && kept.lineTarget == fresh.lineTarget && kept.crossings == fresh.crossings &&
         kept.pathAt == fresh.pathAt && kept.pathSteps == fresh.pathSteps;
}
