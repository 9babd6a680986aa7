/*
 * Keeps one call tree per script path and turns it into a ranked text report. Begin finds or adds
 * the node for a call under the node now open, or under the running script's root when none is
 * open, and makes it current; End adds the elapsed time and steps back to the parent, so the two
 * must be strictly paired. A node's total therefore includes the time of the calls inside it. Dump
 * only reads the trees, and ScriptProfilerWriteLog passes its text to the log line by line.
 */
#include "script/ScriptProfiler.h"

#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "platform/os/OsTime.h"
#include "script/CScript.h"
#include "script/ScriptRunState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

bool gScriptProfiling = false;

namespace {

std::unique_ptr<CScriptProfiler> gProfiler;
ScriptProfileClock gClock = &OsTimeNs;

constexpr double kNsPerMs = 1000000.0;

// Taking `first` by reference lets the same search extend a root's list or a node's children.
// Names match without regard to case, and a new node goes to the front of the list.
TScriptProfileNode* FindOrAdd(TScriptProfileNode*& first, TScriptProfileNode* parent, const char* name) {
  for (TScriptProfileNode* n = first; n; n = n->nextSibling) {
    if (KernelStricmp(n->name, name) == 0) return n;
  }
  auto* node = new TScriptProfileNode;
  std::snprintf(node->name, sizeof node->name, "%s", name);
  node->parent = parent;
  node->nextSibling = first;
  first = node;
  return node;
}

// Recurses only into children and loops over siblings, so the stack depth follows call depth, not
// the number of functions.
void FreeTree(TScriptProfileNode* node) {
  while (node) {
    FreeTree(node->firstChild);
    TScriptProfileNode* next = node->nextSibling;
    delete node;
    node = next;
  }
}

// Share of a script's total; a share of nothing is 0. Times of nanoseconds times 100 stay inside
// 64 bits for years of profiling.
int Percent(uint64_t time, uint64_t total) { return total ? static_cast<int>(time * 100 / total) : 0; }

double Ms(uint64_t ns) { return static_cast<double>(ns) / kNsPerMs; }

// Sorts pointers and leaves the tree's own links alone; nodes with equal times keep their list
// order.
std::vector<const TScriptProfileNode*> ByTime(const TScriptProfileNode* first) {
  std::vector<const TScriptProfileNode*> nodes;
  for (const TScriptProfileNode* n = first; n; n = n->nextSibling) nodes.push_back(n);
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const TScriptProfileNode* a, const TScriptProfileNode* b) { return a->total > b->total; });
  return nodes;
}

struct TBuiltinSum {
  const char* name = "";
  uint64_t total = 0;
  uint32_t calls = 0;
};

// Walks the whole subtree, so a built-in reached by several routes becomes one sum: 3 direct calls
// and 2 from a nested FUNCTION give 5 calls.
void SumBuiltins(const TScriptProfileNode* first, std::map<uint32_t, TBuiltinSum>& sums) {
  for (const TScriptProfileNode* n = first; n; n = n->nextSibling) {
    if (n->kind == SCRIPT_PROFILE_BUILTIN) {
      TBuiltinSum& sum = sums[n->index];
      sum.name = n->name;
      sum.total += n->total;
      sum.calls += n->calls;
    }
    SumBuiltins(n->firstChild, sums);
  }
}

}  // namespace

void CScriptProfiler::Begin(const char* name, uint32_t kind, uint32_t index) {
  TScriptProfileNode* node;
  // A nested call, even a recursive one, gets a child node, so it cannot overwrite the start time
  // of a call still open.
  if (mCurrent) {
    node = FindOrAdd(mCurrent->firstChild, mCurrent, name);
  } else {
    CCScript* running = ScriptGetRunningScript();
    const char* path = running ? running->GetPath() : "";
    TRoot* root = mRoots;
    while (root && std::strcmp(root->path, path) != 0) root = root->next;
    if (!root) {
      root = new TRoot;
      std::snprintf(root->path, sizeof root->path, "%s", path);
      root->next = mRoots;
      mRoots = root;
    }
    node = FindOrAdd(root->first, nullptr, name);
  }
  node->kind = kind;
  node->index = index;
  ++node->calls;
  // Read last, so that the search for the node is not counted in this call's own time.
  node->start = gClock();
  mCurrent = node;
}

void CScriptProfiler::End() {
  if (!mCurrent) KernelFatalError("mStack", __FILE__, __LINE__);
  const uint64_t now = gClock();
  // Had the clock gone back, as it may when it is replaced during a call, the unsigned difference
  // would wrap to a huge time; such a call adds nothing.
  if (now > mCurrent->start) mCurrent->total += now - mCurrent->start;
  mCurrent = mCurrent->parent;
}

std::string CScriptProfiler::Dump() const {
  struct TScriptTotal {
    const TRoot* root;
    uint64_t total;
    int functions;
  };
  std::vector<TScriptTotal> scripts;
  for (const TRoot* r = mRoots; r; r = r->next) {
    TScriptTotal t{r, 0, 0};
    // Only top-level nodes are summed, since their totals already hold those of their children.
    for (const TScriptProfileNode* n = r->first; n; n = n->nextSibling) {
      t.total += n->total;
      ++t.functions;
    }
    scripts.push_back(t);
  }
  std::stable_sort(scripts.begin(), scripts.end(),
                   [](const TScriptTotal& a, const TScriptTotal& b) { return a.total > b.total; });

  std::string out;
  char line[512];
  for (std::size_t s = 0; s < scripts.size(); ++s) {
    const TScriptTotal& script = scripts[s];
    std::snprintf(line, sizeof line, "** %s (TIME:%0.1f) (FNS: %d) **\n", script.root->path,
                  Ms(script.total), script.functions);
    out += line;
    std::vector<const TScriptProfileNode*> top = ByTime(script.root->first);
    for (std::size_t i = 0; i < top.size() && i < 8; ++i) {
      const TScriptProfileNode* n = top[i];
      std::snprintf(line, sizeof line, "    %s %0.1f [%d%%]\n", n->name, Ms(n->total),
                    Percent(n->total, script.total));
      out += line;
      // Only the three costliest scripts are broken down further; the rest list just their top
      // eight entries.
      if (s >= 3) continue;
      std::vector<const TScriptProfileNode*> children = ByTime(n->firstChild);
      for (std::size_t c = 0; c < children.size() && c < 3; ++c) {
        // Percentages at every level are of the script's total, not the parent's: 2 ms under a 4
        // ms parent in an 8 ms script shows 25%.
        const TScriptProfileNode* child = children[c];
        std::snprintf(line, sizeof line, "       %s %0.1f [%d%%]\n", child->name, Ms(child->total),
                      Percent(child->total, script.total));
        out += line;
        if (child->kind != SCRIPT_PROFILE_FUNCTION) continue;
        std::map<uint32_t, TBuiltinSum> sums;
        SumBuiltins(child->firstChild, sums);
        std::vector<TBuiltinSum> ranked;
        for (const auto& entry : sums) ranked.push_back(entry.second);
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const TBuiltinSum& a, const TBuiltinSum& b) { return a.total > b.total; });
        for (std::size_t b = 0; b < ranked.size() && b < 3; ++b) {
          std::snprintf(line, sizeof line, "         %s %0.1f [%d%%] %d calls\n", ranked[b].name,
                        Ms(ranked[b].total), Percent(ranked[b].total, script.total),
                        static_cast<int>(ranked[b].calls));
          out += line;
        }
      }
    }
  }
  return out;
}

void CScriptProfiler::Clear() {
  while (mRoots) {
    TRoot* next = mRoots->next;
    FreeTree(mRoots->first);
    delete mRoots;
    mRoots = next;
  }
  // The node it pointed to is gone; an End for a call open before the clearing would now end in
  // the fatal error.
  mCurrent = nullptr;
}

CScriptProfiler* ScriptProfiler() { return gProfiler.get(); }

void ScriptProfilerSetClock(ScriptProfileClock clock) { gClock = clock ? clock : &OsTimeNs; }

// Switching on again keeps the times gathered so far; switching off discards them, so the report
// has to be written first.
void ScriptProfilerSwitch(bool on) {
  if (on && !gProfiler) gProfiler = std::make_unique<CScriptProfiler>();
  if (!on) gProfiler.reset();
  gScriptProfiling = on;
}

void ScriptProfilerWriteLog() {
  if (!gProfiler) {
    KernelDebugPrint("Script profile: profiling is off");
    return;
  }
  const std::string report = gProfiler->Dump();
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    KernelDebugPrint("%.*s", static_cast<int>(end - start), report.c_str() + start);
    // Skips the newline: for "ab\ncd\n" the starts are 0, 3 and 6, and 6 ends the loop without an
    // empty last line.
    start = end + 1;
  }
}
