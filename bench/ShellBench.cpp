// The shell's hot paths: window events through the translator and the main loop, and the
// shared texture lookup when the texture is already known.
#include "platform/win/WinEventTranslator.h"
#include "platform/win/WinMessageQueue.h"
#include "shell/MainLoop.h"
#include "shell/core/KeyStateTable.h"
#include "shell/core/ShellGame.h"
#include "shell/core/TextureLookup.h"

#include "BenchMain.h"

#include <string>
#include <vector>

namespace {

class CCountingGame final : public IShellGame {
 public:
  bool Update() override {
    ++frames;
    return true;
  }
  bool MayClose() override { return true; }
  uint64_t frames = 0;
};

// 10,000 events as a player makes them: runs of mouse moves (merged into one message each),
// and letters typed with their text.
std::vector<SDL_Event> PlayerEvents() {
  std::vector<SDL_Event> events;
  for (int i = 0; events.size() < 10000; ++i) {
    for (int m = 0; m < 6; ++m) {
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.x = i + m;
      e.motion.y = 2 * i - m;
      events.push_back(e);
    }
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i % 26);
    down.key.keysym.sym = SDLK_a + i % 26;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = static_cast<char>('a' + i % 26);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    events.push_back(down);
    events.push_back(text);
    events.push_back(up);
  }
  events.resize(10000);
  return events;
}

// Translates every event into the queue, then runs loop steps until one ran a game frame.
uint64_t PumpThroughLoop(const std::vector<SDL_Event>& events, CWinEventTranslator& translator) {
  CWinMessageQueue& queue = WinMessageQueue();
  for (const SDL_Event& e : events) translator.Translate(e, queue);
  uint64_t steps = 0;
  CCountingGame* game = static_cast<CCountingGame*>(GetShellGame());
  const uint64_t framesBefore = game->frames;
  while (game->frames == framesBefore) {
    RunFrame();
    ++steps;
  }
  return steps;
}

void BM_PumpTranslatedEvents(benchmark::State& state) {
  const std::vector<SDL_Event> events = PlayerEvents();
  CCountingGame game;
  SetShellGame(&game);
  ClearKeyStateTable();
  CWinEventTranslator translator;
  // The answer, once: 1,111 groups of six moves (merged into one message) and a key with its
  // down, character and up, then one more move; then the step that runs the frame.
  const uint64_t steps = PumpThroughLoop(events, translator);
  const uint64_t expected = (10000 / 9) * 4 + 1;
  const bool lastKeyPressed = WasKeyPressed('A' + static_cast<int>((10000 / 9 - 1) % 26));
  if (!BenchCheck(state, steps == expected + 1 && lastKeyPressed, "one step per merged message, then the frame")) {
    SetShellGame(nullptr);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(PumpThroughLoop(events, translator));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
  SetShellGame(nullptr);
}
BENCHMARK(BM_PumpTranslatedEvents);

class CCountingTextures final : public ITextureSource {
 public:
  void PushFolder(const char*) override {}
  void PopFolder() override {}
  uint32_t GetTexture(const char*) override { return ++loads; }
  uint32_t loads = 0;
};

void BM_FindTextureHits(benchmark::State& state) {
  CTextureLookupTable table;
  gTextureLookup = &table;
  CCountingTextures source;
  SetTextureSource(&source);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("TEXTURE_" + std::to_string(i) + ".TGA");
  // Missing files are still got when not optional: each name is loaded once here.
  uint64_t sum = 0;
  for (const std::string& name : names) sum += FindTexture(name.c_str(), "DATA/OBJECTS", false, true);
  const bool filled = source.loads == 1000 && sum == 1000 * 1001 / 2 && table.Count() == 1000;
  if (BenchCheck(state, filled, "each texture loaded once, in order")) {
    for (auto _ : state) {
      uint64_t handles = 0;
      for (const std::string& name : names) handles += FindTexture(name.c_str(), "DATA/OBJECTS", false, true);
      benchmark::DoNotOptimize(handles);
    }
    BenchCheck(state, source.loads == 1000, "every timed lookup was a hit");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
  }
  SetTextureSource(nullptr);
  gTextureLookup = nullptr;
}
BENCHMARK(BM_FindTextureHits);

}  // namespace
