// A list box of 2,000 word-wrapped rows: 1,000 texts of about 70 characters, each wrapped
// into two rows of a 400-pixel list, then sorted (which wraps them again in their new order),
// then drawn: the frame, the visible rows and the scroll bar through the recording renderer.
// Text is measured at a fixed 8 pixels a character, as the tests measure it.
#include "BenchMain.h"
#include "tools/support/NullUISeams.h"
#include "support/RecordingUISeams.h"
#include "ui/manager/UIManager.h"
#include "ui/widgets/UIListBox.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 1000;
constexpr int kRows = 2 * kItems;

// Every character 8 pixels wide, every line 16 high; nothing recorded.
class CFixedMeasurer : public CUITextMeasurer {
 public:
  TUITextSize MeasureText(const char16_t* text, int32_t, int32_t) override {
    int32_t length = 0;
    while (text[length]) ++length;
    return TUITextSize{length * 8, 16};
  }
  void MeasureTextRect(const char16_t* text, KernelRect& rect, uint32_t, int32_t font) override {
    rect.bottom = rect.top + MeasureText(text, font, 0).height;
  }
  int32_t FindFont(const char*) override { return 0; }
  int32_t GetSmallestFont() override { return 0; }
};

// Texts of words drawn from a fixed generator: 40 characters, a blank, then 29 more, so
// each wraps into exactly two rows of at most 50 characters.
std::vector<std::u16string> MakeTexts() {
  std::vector<std::u16string> texts;
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < kItems; ++i) {
    std::u16string text;
    for (int c = 0; c < 70; ++c) {
      text += (c == 40) ? u' ' : static_cast<char16_t>((c % 9 == 8 && c < 40) ? u' ' : u'a' + next() % 26);
    }
    texts.push_back(text);
  }
  return texts;
}

class CFixture {
 public:
  CFixture() : mManager(Context()), texts(MakeTexts()) {
    SetUIManager(&mManager);
    list = new CUIListBox(mManager.NextObjectId(), nullptr, KernelRect{0, 0, 420, 340}, KernelRect{10, 10, 410, 330},
                          "FRAME.TGA", "CONTROL.TGA", "SEL.TGA");
    list->SetWordWrap(true);
    mManager.AddScreen(list, UILevel{0}, UI_SCREEN_PLAIN);
  }
  ~CFixture() { SetUIManager(nullptr); }

  void Fill() {
    list->Clear();
    for (int i = 0; i < kItems; ++i) list->AddItem(texts[static_cast<size_t>(i)].c_str(), i, 0, TUITexture{}, nullptr);
  }
  void Draw() {
    renderer.quads.clear();
    renderer.texts.clear();
    list->Render(0.0f);
  }

  CRecordingUIRenderer renderer;
  CUIListBox* list = nullptr;

 private:
  CUIContext Context() {
    CUIContext context = seams.Context();
    context.renderer = &renderer;
    context.text = &measurer;
    context.textures = &textures;
    return context;
  }

  CNullUISetup seams;
  CFixedMeasurer measurer;
  CRecordingUITextures textures;
  CUIManager mManager;

 public:
  std::vector<std::u16string> texts;
};

bool Sorted(const CUIListBox& list) {
  for (int32_t i = 1; i < list.GetItemCount(); i += 2) {
    // Each item's first row begins the item: consecutive items' first rows are in order.
    if (i + 1 < list.GetItemCount() && list.GetItem(i - 1).text.CompareNoCase(list.GetItem(i + 1).text) > 0) return false;
  }
  return true;
}

bool CheckAnswer(benchmark::State& state, CFixture& f) {
  f.Fill();
  f.list->Sort();
  f.Draw();
  // 20 rows of 16 pixels fit 320; the rows stop short of the 32-pixel scroll bar.
  return BenchCheck(state, f.list->GetItemCount() == kRows, "the texts did not wrap into 2,000 rows") &&
         BenchCheck(state, Sorted(*f.list), "the rows are not sorted") &&
         BenchCheck(state, f.renderer.texts.size() == 20, "not 20 rows drawn") &&
         BenchCheck(state, f.renderer.quads.size() == 5, "not the frame and four scroll bar quads");
}

void BM_ListBox_FillSortDraw(benchmark::State& state) {
  CFixture f;
  if (!CheckAnswer(state, f)) return;
  for (auto _ : state) {
    f.Fill();
    f.list->Sort();
    f.Draw();
    benchmark::DoNotOptimize(f.renderer.texts.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListBox_FillSortDraw)->Unit(benchmark::kMillisecond);

// The parts on their own.
void BM_ListBox_Fill(benchmark::State& state) {
  CFixture f;
  if (!CheckAnswer(state, f)) return;
  for (auto _ : state) f.Fill();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListBox_Fill)->Unit(benchmark::kMillisecond);

void BM_ListBox_Sort(benchmark::State& state) {
  CFixture f;
  if (!CheckAnswer(state, f)) return;
  for (auto _ : state) {
    state.PauseTiming();
    f.Fill();
    state.ResumeTiming();
    f.list->Sort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ListBox_Sort)->Unit(benchmark::kMillisecond);

void BM_ListBox_DrawVisibleRows(benchmark::State& state) {
  CFixture f;
  if (!CheckAnswer(state, f)) return;
  f.list->SetFirstRow(kRows / 2);
  for (auto _ : state) f.Draw();
}
BENCHMARK(BM_ListBox_DrawVisibleRows);

}  // namespace
