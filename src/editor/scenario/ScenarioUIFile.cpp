/*
 * Builds the text of a scenario's title-screen UI file, and the string tags its boxes refer to.
 * The text opens with a [#START] section of animation lines, followed by one section for the
 * screen and one for each box. Two loops run over the description lines and must skip the same
 * ones, so that each animation has its box. Nothing is written to disk here; the caller gets a
 * string.
 */
#include "editor/scenario/ScenarioUIFile.h"

#include "kernel/text/KernelText.h"

std::string ScenarioTitleTag(const std::string& name) { return "IDS_SCENARIO_" + name; }

std::string ScenarioDescriptionTag(const std::string& name, std::int32_t line) {
  std::string tag = "IDS_SCENARIO_DESC_" + name;
  if (line > 0) tag += std::string("_") + static_cast<char>('a' + line);
  return tag;
}

std::string BuildScenarioUIFile(const std::string& name, const TScenarioUILayout& layout,
                                const bool (&filled)[SCENARIO_UI_LINES], std::int32_t count) {
  const char* n = name.c_str();
  std::string text;
  text += KernelFormat("[#START]\nANIM BOUNCE SCENUI_%stitle 0 1000 1000 10\n", n);
  std::int32_t time = 40;
  for (std::int32_t i = 0; i < count && i < SCENARIO_UI_LINES; ++i) {
    if (!filled[i]) continue;
    const char letter = static_cast<char>('a' + i);
    const std::int32_t x = i % 2 == 0 ? layout.descriptionLeft + 10 * i
                                      : layout.descriptionRight - 10 * (count - 1 - i);
    std::int32_t y = layout.descriptionTop;
    // The test avoids a division by zero for a single line. The step is truncated before it is
    // multiplied: a height of 101 over 5 lines steps by 25, so the last line stands at top + 100.
    if (count > 1) y += (layout.descriptionBottom - layout.descriptionTop) / (count - 1) * i;
    text += KernelFormat("ANIM PLACE SCENUI_%stext%c 0 1024 1024\n", n, letter);
    text += KernelFormat("ANIM MOVE SCENUI_%stext%c %d %d %d 1\n", n, letter, time, x, y);
    text += KernelFormat("ANIM BOUNCE SCENUI_%stext%c %d 1000 1000 10\n", n, letter, time);
    // Advanced for filled lines only, so a gap in the lines leaves no pause in the animation.
    time += 40;
  }
  text += KernelFormat("\n[SCENUI_%s]\ntype display\nlevel 3\n\n", n);
  // Each box keeps its text 10 units in from every edge: its frame is drawn the same number of
  // pixels wide at every screen size, so the margin must hold it at 640 x 480 too.
  text += KernelFormat("[SCENUI_%stitle]\ntype text\nx %d\ny %d\nwidth 300\nheight 40\nstring IDS_SCENARIO_%s\ntextleft %d\n"
         "textwidth 280\ntexttop %d\ntextheight 20\nfont TooltipFont\ncolour %X\nfile text_window.dds\nRescale\n"
         "windowedback 10\n\n",
         n, layout.titleX, layout.titleY, n, layout.titleX + 10, layout.titleY + 10, layout.colour);
  for (std::int32_t i = 0; i < count && i < SCENARIO_UI_LINES; ++i) {
    if (!filled[i]) continue;
    text += KernelFormat("[SCENUI_%stext%c]\ntype text\nx 1024\ny 1024\nwidth 300\nheight 40\nstring %s\ntextleft 1034\n"
           "textwidth 280\ntexttop 1034\ntextheight 20\nfont TooltipFont\ncolour %X\nfile text_window.dds\nRescale\n"
           "windowedback 10\n\n",
           n, static_cast<char>('a' + i), ScenarioDescriptionTag(name, i).c_str(), layout.colour);
  }
  return text;
}
