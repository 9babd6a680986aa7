// The game's own UI folders checked against everything that asks for a UI name, a font, a
// texture or a string: the list of names in ui_names.txt, SYSTEM/FONT.TXT, DATA/UI/TEXTURES
// and the string table.
#include "support/ImageFile.h"
#include "tools/support/NullUISeams.h"
#include "support/TestPaths.h"
#include "support/WorkingFolder.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/StringStore.h"
#include "kernel/text/KernelText.h"
#include "ui/manager/UIManager.h"
#include "ui/files/UIScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct TNameRow {
  std::string name, kind, need, owner;
  int line = 0;
};

std::vector<TNameRow> ReadNames() {
  std::ifstream in(testsupport::SourceDir() + "/tests/ui/lint/ui_names.txt");
  std::vector<TNameRow> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    std::istringstream fields(line);
    TNameRow row;
    row.line = number;
    fields >> row.name >> row.kind >> row.need >> row.owner;
    rows.push_back(row);
  }
  return rows;
}

// Every UI file of the game's two folders, in the order the game loads them.
std::vector<std::string> UIFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"CORE/UI", "DATA/UI"}) {
    std::vector<std::string> here;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (Upper(entry.path().extension().string()) == ".TXT") here.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
    std::sort(here.begin(), here.end());
    files.insert(files.end(), here.begin(), here.end());
  }
  return files;
}

// The values of `tag` in every chunk of every UI file, with where each was found.
std::vector<std::pair<std::string, std::string>> Values(const std::vector<std::string>& files,
                                                       std::initializer_list<const char*> tags) {
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string& path : files) {
    CParserFile file(path.c_str());
    for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
      CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
      for (const char* tag : tags) {
        const char* value = nullptr;
        while (chunk->GetString(tag, value)) found.emplace_back(value, path + " [" + chunk->GetName() + "] " + tag);
      }
    }
  }
  return found;
}

class UILintTest : public ::testing::Test {
 protected:
  testsupport::ScopedWorkingFolder folder{testsupport::SourceDir() + "/data"};
};

TEST_F(UILintTest, EveryNameTheGameAsksForIsInTheFoldersItIsLookedUpIn) {
  CNullUISetup seams;
  CUIManager manager(seams.Context());
  SetUIManager(&manager);
  CUIScript loader(manager);
  loader.LoadAll("CORE/UI");
  EXPECT_TRUE(loader.LoadFolder("DATA/UI")) << loader.GetLastError();

  const std::vector<TNameRow> rows = ReadNames();
  ASSERT_GT(rows.size(), 100u);
  std::set<std::string> seen;
  int later = 0;
  for (const TNameRow& row : rows) {
    SCOPED_TRACE("ui_names.txt line " + std::to_string(row.line) + ": " + row.name);
    EXPECT_TRUE(row.kind == "screen" || row.kind == "object");
    EXPECT_TRUE(row.need == "fatal" || row.need == "warn");
    EXPECT_TRUE(seen.insert(Upper(row.name)).second) << "listed twice";
    // A later issue's names are listed for it; its screens come with it.
    if (row.owner.rfind('#', 0) == 0) {
      ++later;
      continue;
    }
    EXPECT_TRUE(row.owner == "core" || row.owner == "battle") << row.owner;
    CUIObject* object = manager.FindObject(row.name.c_str());
    std::string problem;
    if (!object) problem = "no object of that name";
    else if (row.kind == "screen" && !manager.FindScreenRecord(object->GetId())) problem = "not the root of a screen";
    if (problem.empty()) continue;
    if (row.need == "fatal") ADD_FAILURE() << problem;
    else std::printf("warning: %s (line %d): %s\n", row.name.c_str(), row.line, problem.c_str());
  }
  EXPECT_GT(later, 0);
  SetUIManager(nullptr);
}

TEST_F(UILintTest, EveryFontTextureAndStringAUIFileNamesExists) {
  const std::vector<std::string> files = UIFiles();
  ASSERT_GT(files.size(), 20u);

  // Fonts: each FONT is a chunk of SYSTEM/FONT.TXT, and each of those has its face.
  std::set<std::string> fonts;
  {
    CParserFile file("SYSTEM/FONT.TXT");
    for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
      CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
      fonts.insert(Upper(chunk->GetName()));
      const char* face = nullptr;
      ASSERT_TRUE(chunk->GetString("NAME", face)) << chunk->GetName();
      EXPECT_TRUE(fs::exists("CORE/" + Upper(face) + ".TTF")) << chunk->GetName() << ": " << face;
    }
  }
  for (const char* needed : {"DEFAULT", "SMALLFONT", "SMOOTHFONT", "TOOLTIPFONT", "SMALLTOOLTIPFONT", "BATTLETEXTFONT"}) {
    EXPECT_TRUE(fonts.count(needed)) << needed;
  }
  for (const auto& [font, where] : Values(files, {"FONT"})) EXPECT_TRUE(fonts.count(Upper(font))) << where << " " << font;

  // Textures: in DATA/UI/TEXTURES, square and a power of two.
  for (const auto& [name, where] : Values(files, {"FILE", "HITEX", "FRAMETEX", "CONTROLTEX", "SELTEX", "BARTEXTURE"})) {
    const std::string path = "DATA/UI/TEXTURES/" + Upper(name);
    std::ifstream in(path, std::ios::binary);
    unsigned char header[18] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
      ADD_FAILURE() << where << ": no texture " << path;
      continue;
    }
    const int width = header[12] | header[13] << 8, height = header[14] | header[15] << 8;
    EXPECT_TRUE(width == height && width > 0 && (width & (width - 1)) == 0) << path << " is " << width << " x " << height;
  }

  // Strings: every tag a UI file or the tutorial shows is in the table.
  CStringStore strings("DATA/TEXT");
  auto values = Values(files, {"STRING", "TOOLTIP"});
  for (const auto& value : Values({"DATA/TUT.TXT"}, {"STRING"})) values.push_back(value);
  for (const auto& [tag, where] : values) {
    const std::u16string text = strings.GetString(tag.c_str());
    EXPECT_NE(text.rfind(u"MISSING_", 0), 0u) << where << " " << tag;
  }
}

// Where a chunk of a UI file puts its object, and what draws it.
struct TChunkLayout {
  std::string type, parent, file, frame, control;
  int32_t x = 0, y = 0, width = 0, height = 0, windowedBack = 0, order = 0;
};

// The chunks of one UI file by upper-cased name.
std::map<std::string, TChunkLayout> ChunkLayouts(const std::string& path) {
  CParserFile file(path.c_str());
  std::map<std::string, TChunkLayout> chunks;
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
    CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
    TChunkLayout layout;
    layout.order = static_cast<int32_t>(i);
    for (auto [tag, text] : {std::pair{"TYPE", &layout.type}, {"PARENT", &layout.parent}, {"FILE", &layout.file},
                             {"FRAMETEX", &layout.frame}, {"CONTROLTEX", &layout.control}}) {
      const char* value = nullptr;
      if (chunk->GetString(tag, value)) *text = Upper(value);
    }
    for (auto [tag, number] : {std::pair{"X", &layout.x}, {"Y", &layout.y}, {"WIDTH", &layout.width},
                               {"HEIGHT", &layout.height}, {"WINDOWEDBACK", &layout.windowedBack}}) {
      chunk->GetValue(tag, *number);
    }
    chunks[Upper(chunk->GetName())] = layout;
  }
  return chunks;
}

// Every object of `type` has its framed back: a window-framed TEXT named after it, around it,
// under the same parent, and later in the file so that it is drawn beneath the object rather
// than over it. Returns how many objects of the type there are.
int ExpectFramedBacks(const char* type) {
  int count = 0;
  for (const std::string& path : UIFiles()) {
    const std::map<std::string, TChunkLayout> chunks = ChunkLayouts(path);
    for (const auto& [name, object] : chunks) {
      if (object.type != type) continue;
      ++count;
      SCOPED_TRACE(path + " [" + name + "]");
      const auto found = chunks.find(name + "BACK");
      if (found == chunks.end()) {
        ADD_FAILURE() << "no framed back";
        continue;
      }
      const TChunkLayout& back = found->second;
      EXPECT_EQ(back.type, "TEXT");
      EXPECT_EQ(back.file, "WINDOW.TGA");
      EXPECT_GT(back.windowedBack, 0);
      EXPECT_EQ(back.parent, object.parent);
      EXPECT_GT(back.order, object.order) << "drawn over the object";
      EXPECT_TRUE(back.x < object.x && back.y < object.y && back.x + back.width > object.x + object.width &&
                  back.y + back.height > object.y + object.height)
          << "not around the object";
    }
  }
  return count;
}

// An edit box draws only its text, so a player sees where to type by the framed back made for
// it.
TEST_F(UILintTest, EveryEditBoxHasAFramedBackAroundAndBeneathIt) { EXPECT_GE(ExpectFramedBacks("EDITBOX"), 28); }

// A list stretches its frame picture whole over itself, so a rim drawn into that picture grows
// with the list into a wide blurred band. Its rim is the framed back beneath it, drawn to the
// pixel at any size, and its own picture is one colour, which any stretch leaves as it is.
TEST_F(UILintTest, EveryListStandsOnAFramedBackAndStretchesOnlyOneColour) {
  EXPECT_GE(ExpectFramedBacks("LISTBOX"), 27);
  std::set<std::string> pictures;
  for (const std::string& path : UIFiles()) {
    for (const auto& [name, object] : ChunkLayouts(path)) {
      if (object.type == "LISTBOX") pictures.insert(object.frame);
    }
  }
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = testsupport::DecodeImageFile("DATA/UI/TEXTURES/" + picture, width, height);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 1u) << "more than one colour";
  }
}

// A list's scroll bar stands at the right of its rows: the top arrow, the thumb and the bottom
// arrow are each a bar width square, so rows less than three widths high push them out past the
// list, and a bar as wide as the rows leaves no room for their text. The bar is BARSIZE wide, or
// half the control picture when the file gives none.
TEST_F(UILintTest, EveryListsScrollBarFitsInsideItsRows) {
  int lists = 0;
  for (const std::string& path : UIFiles()) {
    CParserFile file(path.c_str());
    for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
      CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
      const char* type = nullptr;
      if (!chunk->GetString("TYPE", type) || Upper(type) != "LISTBOX") continue;
      ++lists;
      SCOPED_TRACE(path + " [" + chunk->GetName() + "]");
      int32_t width = 0, height = 0, bar = 0;
      chunk->GetValue("WIDTH", width);
      chunk->GetValue("HEIGHT", height);
      chunk->GetValue("TEXTWIDTH", width);
      chunk->GetValue("TEXTHEIGHT", height);
      if (!chunk->GetValue("BARSIZE", bar) || bar <= 0) {
        const char* control = nullptr;
        ASSERT_TRUE(chunk->GetString("CONTROLTEX", control));
        int pictureWidth = 0, pictureHeight = 0;
        testsupport::DecodeImageFile("DATA/UI/TEXTURES/" + Upper(control), pictureWidth, pictureHeight);
        bar = pictureWidth / 2;
      }
      EXPECT_GE(height, 3 * bar) << "a bar " << bar << " wide in rows " << height << " high";
      EXPECT_GE(width, 4 * bar) << "a bar " << bar << " wide beside rows " << width << " wide";
    }
  }
  EXPECT_GE(lists, 27);
}

// A list draws its scroll bar from the four quarters of its control picture: the up arrow at
// the top left, the down arrow at the top right, the track at the bottom left (stretched along
// the whole bar) and the thumb at the bottom right. A plain button picture there leaves the
// arrows blank; a track of more than one colour smears when stretched; a thumb of the track's
// colour cannot be seen.
TEST_F(UILintTest, EveryListsControlPictureHoldsTheScrollBarsFourQuarters) {
  std::set<std::string> pictures;
  for (const std::string& path : UIFiles()) {
    for (const auto& [name, object] : ChunkLayouts(path)) {
      if (object.type == "LISTBOX") pictures.insert(object.control);
    }
  }
  ASSERT_FALSE(pictures.empty());
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = testsupport::DecodeImageFile("DATA/UI/TEXTURES/" + picture, width, height);
    ASSERT_FALSE(pixels.empty());
    ASSERT_TRUE(width == height && width % 2 == 0) << width << " x " << height;
    const int half = width / 2;
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; };
    auto colours = [&](int x0, int y0, int x1, int y1) {
      std::set<uint32_t> found;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) found.insert(at(x, y));
      }
      return found;
    };

    int unmirrored = 0;
    for (int y = 0; y < half; ++y) {
      for (int x = 0; x < half; ++x) unmirrored += at(x, y) != at(half + x, half - 1 - y) ? 1 : 0;
    }
    EXPECT_EQ(unmirrored, 0) << "the down arrow is not the up arrow upside down";

    // The up arrow's mark is its lightest colour: narrow at its tip above, wide at its base.
    auto light = [](uint32_t c) { return ((c >> 16) & 255u) + ((c >> 8) & 255u) + (c & 255u); };
    uint32_t lightest = 0;
    for (uint32_t c : colours(0, 0, half, half)) lightest = light(c) > light(lightest) ? c : lightest;
    std::vector<int> markRows;
    for (int y = 0; y < half; ++y) {
      int count = 0;
      for (int x = 0; x < half; ++x) count += at(x, y) == lightest ? 1 : 0;
      if (count > 0) markRows.push_back(count);
    }
    ASSERT_GE(markRows.size(), 2u) << "no mark on the up arrow";
    EXPECT_LT(markRows.front(), markRows.back()) << "the up arrow does not point up";

    const std::set<uint32_t> track = colours(0, half, half, width);
    EXPECT_EQ(track.size(), 1u) << "the track is not one colour";
    const std::set<uint32_t> thumbMiddle = colours(half + half / 4, half + half / 4, width - half / 4, width - half / 4);
    EXPECT_EQ(thumbMiddle.size(), 1u) << "the thumb's middle is not one colour";
    EXPECT_NE(*thumbMiddle.begin(), *track.begin()) << "the thumb does not stand out on the track";
  }
}

// Two framed backs of one panel that touch read as one box with two texts in it, and one over
// another hides part of its rim: between any two there is a gap.
TEST_F(UILintTest, FramedBacksOfOnePanelKeepAGapBetweenThem) {
  int pairs = 0;
  for (const std::string& path : UIFiles()) {
    const std::map<std::string, TChunkLayout> chunks = ChunkLayouts(path);
    std::vector<std::pair<std::string, TChunkLayout>> backs;
    for (const auto& [name, object] : chunks) {
      if (object.type != "EDITBOX" && object.type != "LISTBOX") continue;
      if (const auto found = chunks.find(name + "BACK"); found != chunks.end()) backs.push_back(*found);
    }
    for (size_t i = 0; i < backs.size(); ++i) {
      for (size_t j = i + 1; j < backs.size(); ++j) {
        const TChunkLayout &a = backs[i].second, &b = backs[j].second;
        if (a.parent != b.parent) continue;
        ++pairs;
        const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
        EXPECT_TRUE(apart) << path << ": [" << backs[i].first << "] and [" << backs[j].first << "] touch";
      }
    }
  }
  EXPECT_GT(pairs, 20);
}

// A framed box draws the corners and edges of the window picture unstretched as wide as its
// border, and stretches the rest: a border narrower than the picture's rim smears the rest of
// the rim across the box.
TEST_F(UILintTest, EveryFramedBoxBorderCoversTheWindowPicturesRim) {
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = testsupport::DecodeImageFile("DATA/UI/TEXTURES/WINDOW.TGA", width, height);
  ASSERT_GT(width, 0);
  const size_t row = static_cast<size_t>(height / 2) * static_cast<size_t>(width);
  const uint32_t fill = pixels[row + static_cast<size_t>(width / 2)];
  int32_t rim = 0;
  while (rim < width / 2 && pixels[row + static_cast<size_t>(rim)] != fill) ++rim;
  ASSERT_GT(rim, 0);
  int boxes = 0;
  for (const std::string& path : UIFiles()) {
    for (const auto& [name, object] : ChunkLayouts(path)) {
      if (object.file != "WINDOW.TGA" || object.windowedBack == 0) continue;
      ++boxes;
      EXPECT_GE(object.windowedBack, rim) << path << " [" << name << "]";
    }
  }
  EXPECT_GT(boxes, 60);
}

// Every briefing a shipped scenario sets up shows: its screen is a screen of the UI folders
// with its animation, the text tag gives the screen's objects their strings, and each image
// pair names an image of the screen and a texture there is.
TEST_F(UILintTest, EveryShippedBriefingHasItsScreenStringsAndPictures) {
  CNullUISetup seams;
  CUIManager manager(seams.Context());
  SetUIManager(&manager);
  CUIScript loader(manager);
  loader.LoadAll("CORE/UI");
  ASSERT_TRUE(loader.LoadFolder("DATA/UI")) << loader.GetLastError();
  CStringStore strings("DATA/TEXT");
  const std::regex call("SetBriefingScreen\\(\"([^\"]*)\", \"([^\"]*)\", \"([^\"]*)\"(?:, \"([^\"]*)\")?\\)");
  int briefings = 0;
  for (const auto& campaign : fs::directory_iterator("CAMPAIGNS")) {
    if (!fs::is_directory(campaign.path() / "SCENARIOS")) continue;
    for (const auto& entry : fs::directory_iterator(campaign.path() / "SCENARIOS")) {
      if (Upper(entry.path().extension().string()) != ".BSF") continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
        ++briefings;
        const std::string screen = (*m)[1], anim = (*m)[2], tag = (*m)[3], images = (*m)[4];
        SCOPED_TRACE(entry.path().string() + ": " + m->str());
        CUIObject* root = manager.FindObject(screen.c_str());
        ASSERT_NE(root, nullptr);
        const TUIScreenRecord* record = manager.FindScreenRecord(root->GetId());
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(std::any_of(record->anims.begin(), record->anims.end(),
                                [&](const TUIAnimDef& def) { return KernelStricmp(def.name, anim.c_str()) == 0; }));
        int texts = 0;
        std::vector<CUIObject*> walk{root};
        while (!walk.empty()) {
          CUIObject* object = walk.back();
          walk.pop_back();
          texts += strings.HasString((tag + "_" + object->GetName()).c_str()) ? 1 : 0;
          for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) walk.push_back(child);
        }
        EXPECT_GE(texts, 2) << "a title and a text";
        std::stringstream pairs(images);
        for (std::string pair; std::getline(pairs, pair, '$');) {
          const std::size_t colon = pair.find(':');
          ASSERT_NE(colon, std::string::npos) << pair;
          CUIObject* image = manager.FindObject(pair.substr(0, colon).c_str());
          ASSERT_NE(image, nullptr) << pair;
          EXPECT_EQ(image->GetTypeId(), UI_TYPE_IMAGE) << pair;
          EXPECT_EQ(manager.FindScreenOfObject(image), record) << pair;
          EXPECT_TRUE(fs::exists("DATA/UI/TEXTURES/" + Upper(pair.substr(colon + 1)) + ".TGA")) << pair;
        }
      }
    }
  }
  EXPECT_GE(briefings, 4);
  SetUIManager(nullptr);
}

}  // namespace
