// Compiling a long generated script: FUNCTIONs with parameters and locals, FOR loops, IF and
// ELSE blocks, joined conditions, calls to built-ins and to other FUNCTIONs, and a text literal
// each, as scenario and unit scripts have them. The compile should cost the same per line
// however long the script is: compare the "per_line" figure of the runs (5,000 to 40,000
// lines), or the time of one run with the next, which has twice the lines:
//   build/bench/bench_script_compile --benchmark_min_time=1
// The answer checked is the FUNCTION count and the results of a few of the compiled FUNCTIONs.
#include "script/CScript.h"
#include "script/ScriptInstance.h"

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Two built-ins: Limit(v, most) gives the smaller value; Note(text) does nothing.
class CCompileBuiltins : public CScriptFunctionHandler {
 public:
  int32_t CallFunction(int32_t index, const int32_t* v, int32_t, CScriptInstance*) override {
    return index == 0 ? (v[0] < v[1] ? v[0] : v[1]) : 0;
  }
  int32_t FindFunction(const char* name, int32_t& minParams, int32_t& maxParams) override {
    if (std::strcmp(name, "Limit") == 0) {
      minParams = maxParams = 2;
      return 0;
    }
    if (std::strcmp(name, "Note") == 0) {
      minParams = maxParams = 1;
      return 1;
    }
    return -1;
  }
};

constexpr int kLinesPerRule = 27;

// One rule FUNCTION of kLinesPerRule lines; each rule calls the one before it.
void AppendRule(std::string& text, int rule) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer,
                "// rule %d\n"
                "FUNCTION Rule%d(A, B)\n"
                "{\n"
                "  INT i\n"
                "  INT total\n"
                "  total = A + (B * %d)\n"
                "  FOR (i = 0; i < B; i++)\n"
                "  {\n"
                "    IF (i == A)\n"
                "    {\n"
                "      total += Limit(i * 3, %d)\n"
                "    }\n"
                "    ELSE\n"
                "    {\n"
                "      total = total - (i & 3)\n"
                "    }\n"
                "  }\n"
                "  IF ((total > 100) && (A < 5))\n"
                "  {\n"
                "    Note(\"rule %d was over a hundred\")\n"
                "  }\n"
                "  IF (B < 0)\n"
                "  {\n"
                "    RETURN Rule%d(A, 0)\n"
                "  }\n"
                "  RETURN total\n"
                "}\n",
                rule, rule, rule % 97, rule % 13, rule, rule > 0 ? rule - 1 : 0);
  text += buffer;
}

// A script of about `lines` lines.
std::string GeneratedScript(int lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 24);
  for (int rule = 0; rule < lines / kLinesPerRule; ++rule) AppendRule(text, rule);
  return text;
}

// What Rule<rule>(a, b) gives, for b >= 0.
int32_t RuleAnswer(int rule, int32_t a, int32_t b) {
  int32_t total = a + b * (rule % 97);
  for (int32_t i = 0; i < b; ++i) {
    if (i == a) {
      total += i * 3 < rule % 13 ? i * 3 : rule % 13;
    } else {
      total -= i & 3;
    }
  }
  return total;
}

bool CompiledRight(CCScript& script, int rules) {
  if (script.GetFunctionCount() != rules) return false;
  CScriptInstance instance(&script, 1);
  for (int rule : {0, rules / 2, rules - 1}) {
    char name[32];
    std::snprintf(name, sizeof name, "Rule%d", rule);
    int32_t count = 0;
    int32_t index = instance.FindFunction(name, count);
    const int32_t args[][2] = {{3, 9}, {20, 4}, {1, 2}};
    for (const auto& a : args) {
      if (index < 0 || instance.CallFunction(index, a, 2) != RuleAnswer(rule, a[0], a[1])) return false;
    }
    // B < 0 calls the rule before.
    const int32_t chained[2] = {2, -1};
    if (rule > 0 && instance.CallFunction(index, chained, 2) != RuleAnswer(rule - 1, 2, 0)) return false;
  }
  return true;
}

void BM_ScriptCompile(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const std::string text = GeneratedScript(lines);
  CCompileBuiltins builtins;
  {
    CCScript script("GENERATED.BSF", text, &builtins, nullptr);
    if (!BenchCheck(state, CompiledRight(script, lines / kLinesPerRule), "compiled rules")) return;
  }
  for (auto _ : state) {
    CCScript script("GENERATED.BSF", text, &builtins, nullptr);
    benchmark::DoNotOptimize(script.GetFunctionCount());
  }
  const double compiled = static_cast<double>(lines / kLinesPerRule * kLinesPerRule);
  state.counters["lines"] = compiled;
  // Seconds per line compiled: the same for every length when the compile grows linearly.
  state.counters["per_line"] =
      benchmark::Counter(compiled, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptCompile)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
