/*
 * Turns a UI text file into a registered screen: chunks are taken in file order, the first one not
 * skipped becomes the root, later ones hang below it, and the script and animations are added
 * last. The loader holds what outlives a file (start screen, keep flag, last error), while a
 * short-lived CFileLoad holds one file's objects, names and errors. LoadOne runs it and has it
 * undo its work when it fails. LoadFolder and LoadFile check the command lists only afterwards,
 * when the screens they may name are in.
 */
#include "ui/files/UIScript.h"

#include "data/FileBytes.h"
#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "data/ParserTokens.h"
#include "kernel/files/KernelFileSystem.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/text/KernelText.h"
#include "ui/files/UICommands.h"
#include "ui/files/UILoadErrors.h"
#include "ui/manager/UIManager.h"
#include "ui/seams/UITextMeasurer.h"
#include "ui/files/UITypeFactories.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// The length of the folder part without its slash: 7 for "CORE/UI/MAIN.TXT". It is 0 when there is
// no slash, which gives callers an empty folder.
size_t FolderEnd(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash;
}

// The file's name without folder and extension, upper-cased.
std::string BaseName(const std::string& path) {
  size_t start = path.find_last_of("/\\");
  std::string name = start == std::string::npos ? path : path.substr(start + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  for (char& c : name) c = static_cast<char>(KernelFoldCase(static_cast<unsigned char>(c)));
  return name;
}

bool IsTag(const TParserLine* line, const char* tag) { return std::strcmp(line->mTag, tag) == 0; }

// The form in which names are looked up. NoteNames and mObjectByName store GetName() as it is, so
// a lookup matches only while objects hold their names in upper case.
std::string UpperName(const char* name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(KernelFoldCase(static_cast<unsigned char>(c)));
  return upper;
}

// The command lists of the object and its descendants, the object first.
bool CheckTree(CUIObject* object, CUILoadErrors& errors) {
  if (!object->CheckCommands(errors)) return false;
  for (CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (!CheckTree(child, errors)) return false;
  }
  return true;
}

std::vector<std::string> ListUIFiles(const char* folder) {
  std::vector<std::string> paths;
  std::string pattern = std::string(folder) + "/*.TXT";
  auto found = FindFilesInDir(pattern.c_str(), true);
  // The order of the search result is kept, because it decides the object ids and which of two
  // files of one name wins.
  for (const KernelFindData& entry : *found) paths.push_back(std::string(folder) + "/" + entry.fileName);
  return paths;
}

}  // namespace

bool IsCoreUIFile(const char* path) {
  // Slash style, a leading "./" and case make no difference, so ".\Core\UI\MAIN.TXT" counts as
  // core. The whole folder must match: a file in "CORE/UI/SUB" does not count.
  std::string folder(path, FolderEnd(path));
  for (char& c : folder) c = c == '\\' ? '/' : c;
  while (folder.rfind("./", 0) == 0) folder.erase(0, 2);
  return KernelStricmp(folder.c_str(), UI_CORE_FOLDER) == 0;
}

// One file being loaded: what it has made so far, so that a file that fails can be removed
// whole.
class CUIScript::CFileLoad {
 public:
  CFileLoad(CUIScript& loader, const char* path, bool fatal)
      : mLoader(loader), mManager(loader.mManager), mPath(path), mErrors(fatal) {
    mFolder = mPath.substr(0, FolderEnd(mPath));
    mBaseName = BaseName(mPath);
    mStartBefore = loader.mStartScreen;
  }
  CFileLoad(const CFileLoad&) = delete;
  CFileLoad& operator=(const CFileLoad&) = delete;

  // True also when nothing was made, because a screen of this file name exists or no chunk gave a
  // root; GetRecord() is then null. After false the caller must call Abandon, as objects may
  // already be in place.
  bool Run();
  // Removes every object of the file and takes back its start screen.
  void Abandon();
  TUIScreenRecord* GetRecord() const { return mRecord; }
  const std::string& GetMessage() const { return mErrors.GetMessage(); }

 private:
  bool LoadObject(CParserFile& file, CParserChunk* chunk);
  // Adds the names of the object and everything below it to the names taken.
  void NoteNames(const CUIObject* object);
  bool AddCommands(CParserChunk* chunk, CUIObject* object);
  bool LoadAnims(CParserFile& file);
  const char* Path() const { return mPath.c_str(); }

  CUIScript& mLoader;
  CUIManager& mManager;
  std::string mPath;
  std::string mFolder;
  std::string mBaseName;
  CUILoadErrors mErrors;
  UIObjectId mStartBefore;
  std::unique_ptr<CUIObject> mUnregisteredRoot;  // until the root's screen is registered
  // Set together with mRecord, once the root is registered. While it is null, the next chunk is
  // taken as the root.
  CUIObject* mRoot = nullptr;
  TUIScreenRecord* mRecord = nullptr;
  std::vector<CUIObject*> mObjects;  // in file order, for PARENT
  std::vector<int32_t> mDepths;      // of each object, below the root
  // Every object's name, upper-cased, and the file's own objects by name: a file of many
  // objects looks each name up once instead of walking every tree for it.
  std::unordered_set<std::string> mTakenNames;
  // Holds only objects that had a chunk in this file: a name on another screen blocks a new object
  // but cannot serve as PARENT.
  std::unordered_map<std::string, size_t> mObjectByName;  // into mObjects
  CUIObject* mFirstPadControl = nullptr;
  uint32_t mScriptId = 0;
  std::string mScriptName;
};

bool CUIScript::CFileLoad::Run() {
  if (static_cast<int32_t>(mBaseName.size()) > UI_FILE_NAME_MAX) {
    return mErrors.Fail("UI File has too long a filename.  Max is 63 chars (not including path):\n%s", Path());
  }
  if (mManager.FindScreenByFile(mBaseName.c_str())) return true;

  // Names must be unique over all loaded screens, not just within the file, so the set starts with
  // theirs.
  for (int32_t i = 0; i < mManager.GetScreenCount(); ++i) {
    if (const TUIScreenRecord* record = mManager.GetScreenRecord(i); record && record->root) NoteNames(record->root.get());
  }

  // For a fatal load the parser opens the path itself. Otherwise the bytes are read here and the
  // parser is told to return its errors, so an unreadable or malformed file ends up in mErrors.
  std::unique_ptr<CParserFile> file;
  if (mErrors.IsFatal()) {
    file = std::make_unique<CParserFile>(Path());
  } else {
    std::vector<char> bytes;
    if (!ReadWholeFile(Path(), bytes)) return mErrors.Fail("Could not open file %s to parse", Path());
    file = std::make_unique<CParserFile>(bytes.data(), bytes.size(), false, nullptr, PARSER_ERRORS_RETURN);
    if (file->HasError()) return mErrors.Fail("%s (in %s)", file->GetError(), Path());
  }

  for (uint32_t i = 0; i < file->GetChunkCount(); ++i) {
    if (!LoadObject(*file, file->GetChunk(static_cast<int32_t>(i)))) return false;
  }
  if (!mRoot) return true;

  if (!mScriptName.empty()) {
    mRoot->BindScript(mScriptId, mScriptName.c_str(), mFolder.c_str(), mManager.GetContext().scriptHandler, &mErrors);
    if (mErrors.HasFailed()) return false;
  }
  mRecord->firstPadControl = mFirstPadControl;
  return LoadAnims(*file);
}

// Works in a fixed order: read and check the common keywords, take an id, let the factory make the
// object, fill in its common fields, register it if it is the root, then enter it in the lookup
// tables. A skipped chunk returns true. After false the object may be half set up, and Abandon has
// to remove it.
bool CUIScript::CFileLoad::LoadObject(CParserFile& file, CParserChunk* chunk) {
  const char* name = chunk->GetName();
  if (name[0] == '#') return true;
  bool skipped = false;
  // A skipped object leaves no trace: if it came first, the next chunk becomes the root, and a
  // later PARENT that names it fails.
  if (chunk->GetBool("HIDEOBJECT", skipped) && skipped) return true;
  if (chunk->GetBool("DEMOONLY", skipped) && skipped) return true;

  if (std::strlen(name) > static_cast<size_t>(UI_NAME_MAX)) {
    return mErrors.Fail("Object name %s is too long (max 31 chars) in file %s", name, Path());
  }
  if (mTakenNames.count(UpperName(name))) return mErrors.Fail("Found a duplicated name %s in file %s", name, Path());
  const char* typeWord = nullptr;
  if (!chunk->GetString("TYPE", typeWord)) {
    return mErrors.Fail("Missing TYPE specifier for control %s in file %s", name, Path());
  }
  int32_t typeId = UIFindTypeName(typeWord);
  if (typeId < 0) return mErrors.Fail("Invalid type %s in object %s in file %s", typeWord, name, Path());
  // The lobby is a screen of its own.
  if (typeId == UI_TYPE_LOBBY && mRoot) {
    return mErrors.Fail("A LOBBY object must be the first object of its file: %s in file %s", name, Path());
  }

  // The root has depth 0, and an object without PARENT hangs below it at depth 1. With PARENT it
  // is one deeper than the object named, so a child of an object at depth 64 would have 65 and is
  // refused.
  CUIObject* parent = mRoot;
  int32_t depth = mRoot ? 1 : 0;
  const char* parentName = nullptr;
  if (chunk->GetString("PARENT", parentName)) {
    if (!mRoot) return mErrors.Fail("Cannot define parent for root object %s in %s", name, Path());
    parent = nullptr;
    // Only earlier chunks have been entered, so a parent must stand before its children in the
    // file.
    if (auto found = mObjectByName.find(UpperName(parentName)); found != mObjectByName.end()) {
      parent = mObjects[found->second];
      depth = mDepths[found->second] + 1;
    }
    if (!parent) return mErrors.Fail("Failed to find parent %s in object %s in file %s", parentName, name, Path());
    if (depth > UI_FILE_MAX_DEPTH) {
      return mErrors.Fail("Object %s is more than %d levels below its screen in file %s", name, UI_FILE_MAX_DEPTH,
                          Path());
    }
  }

  // The keywords of every object.
  bool hideWithGamepad = false, modal = false, focus = false, alwaysTool = false, clipping = false;
  bool centre = false, right = false, dpad = false;
  int32_t sfx = -1, sfxFocus = -1, draggable = 0, x = 0, y = 0, width = 0, height = 0;
  int32_t alwaysToolX = 0, alwaysToolY = 0, level = 0;
  chunk->GetBool("HIDEWITHGAMEPAD", hideWithGamepad);
  chunk->GetValue("SFX", sfx);
  chunk->GetValue("SFXFOCUS", sfxFocus);
  chunk->GetBool("MODAL", modal);
  chunk->GetBool("FOCUS", focus);
  for (auto [tag, value] : {std::pair{"DRAGGABLE", &draggable}, {"X", &x}, {"Y", &y}, {"WIDTH", &width},
                             {"HEIGHT", &height}, {"ALWAYSTOOLX", &alwaysToolX}, {"ALWAYSTOOLY", &alwaysToolY}}) {
    if (!UIReadLayout(*chunk, tag, *value, mErrors, name, Path())) return false;
  }
  const char* fileWord = nullptr;
  std::string fileName;
  if (chunk->GetString("FILE", fileWord)) {
    if (!UICheckFileName(mErrors, fileWord, name, Path())) return false;
    // spec.file points into this upper-cased copy, which ends with this call, so a factory must
    // not leave the bare pointer in its object.
    fileName = fileWord;
    for (char& c : fileName) c = static_cast<char>(KernelFoldCase(static_cast<unsigned char>(c)));
  }
  const char* stringTag = nullptr;
  chunk->GetString("STRING", stringTag);
  uint32_t colour = 0xFFFFFFFF;
  chunk->GetHex("COLOUR", colour);
  int32_t font = 0;
  const char* fontName = nullptr;
  if (chunk->GetString("FONT", fontName)) {
    font = mManager.TextMeasurer().FindFont(fontName);
    if (font < 0) {
      // A missing font is no error, even in a core file: the object falls back to font 0.
      KernelWarning("Missing font %s", fontName);
      font = 0;
    }
  }
  const char* handlerName = nullptr;
  chunk->GetString("HANDLER", handlerName);
  const char* tooltipTag = nullptr;
  chunk->GetString("TOOLTIP", tooltipTag);
  float radius = 10.0f;
  if (!UIReadLayoutFloat(*chunk, "RADIUS", radius, mErrors, name, Path())) return false;
  uint32_t border = 0;
  chunk->GetHex("BORDER", border);
  chunk->GetBool("ALWAYSTOOL", alwaysTool);
  chunk->GetBool("CLIPPING", clipping);
  bool startScreen = chunk->HasTag("STARTSCREEN");
  chunk->GetBool("CENTER", centre);
  chunk->GetBool("RIGHT", right);
  int32_t values[UI_VALUE_COUNT] = {};
  for (int32_t i = 0; i < UI_VALUE_COUNT; ++i) {
    // Room for "VALUE", up to two digits and the terminator; snprintf would cut a longer tag
    // short.
    char tag[8];
    std::snprintf(tag, sizeof tag, "VALUE%d", i);
    chunk->GetValue(tag, values[i]);
  }
  bool hasLevel = chunk->GetValue("LEVEL", level);
  chunk->GetBool("DPAD", dpad);
  uint32_t scriptId = 0;
  chunk->GetHex("SCRIPTID", scriptId);
  const char* scriptName = nullptr;
  if (chunk->GetString("SCRIPT", scriptName) && !UICheckFileName(mErrors, scriptName, name, Path())) return false;
  // Parser errors met by the getters stay in the file object, so they are picked up here, before
  // an id is taken, and again after the factory has read its own keywords.
  if (file.HasError()) return mErrors.Fail("%s (in %s)", file.GetError(), Path());

  if (!mManager.HasFreeObjectId()) return mErrors.Fail("Too many UI objects: %s in file %s", name, Path());
  UIObjectId id = mManager.NextObjectId();
  // mStartScreen outlives the file, so a second STARTSCREEN fails even when the first came from
  // another file. It is set before the object exists; if a later step fails, Abandon puts the old
  // value back.
  if (startScreen) {
    if (mLoader.mStartScreen != UI_ID_NONE) return mErrors.Fail("Found more than one STARTSCREEN tag in the UI files...");
    if (mRoot) {
      return mErrors.Fail("Invalid STARTSCREEN object %s in file %s.  STARTSCREEN only value on screen holder objects",
                          name, Path());
    }
    mLoader.mStartScreen = id;
  }

  TUIObjectSpec spec;
  spec.id = id;
  spec.parent = parent;
  spec.name = name;
  spec.fileName = Path();
  spec.typeId = typeId;
  spec.rect = KernelRect{x, y, x + width, y + height};
  spec.file = fileWord ? fileName.c_str() : nullptr;
  spec.stringTag = stringTag;
  spec.colour = colour;
  spec.font = font;
  spec.border = border;
  spec.radius = radius;
  spec.chunk = chunk;
  spec.errors = &mErrors;
  spec.firstPadControl = &mFirstPadControl;
  UITypeFactory factory = mManager.GetTypeFactory(typeId);
  // A known type word can still lack a factory: the default table holds null for IMEEDITBOX and
  // CUSTOM.
  if (!factory) return mErrors.Fail("Bad UI type: %d.  %s in file %s", typeId, name, Path());
  CUIObject* object = factory(spec);
  if (!object) return false;
  // A root has no parent to hold it, so it is owned here until AddScreen takes it; an error in
  // between would otherwise leak it.
  if (!mRoot) mUnregisteredRoot.reset(object);
  if (file.HasError()) return mErrors.Fail("%s (in %s)", file.GetError(), Path());

  if (!AddCommands(chunk, object)) return false;

  object->SetName(name);
  object->mHideWithGamepad = hideWithGamepad;
  object->mDragBand = draggable;
  object->mFocusable = focus;
  object->mClickSound = sfx;
  object->mFocusSound = sfxFocus;
  object->mAlwaysTooltip = alwaysTool;
  object->ScalePointToScreen(alwaysToolX, alwaysToolY);
  object->mAlwaysTooltipX = alwaysToolX;
  object->mAlwaysTooltipY = alwaysToolY;
  if (clipping) object->mStyle |= UI_STYLE_CLIPPING;
  if (centre && right) return mErrors.Fail("Conflicting alignments in %s (%s)", name, Path());
  object->mAlignment = centre ? UI_ALIGN_CENTRE : right ? UI_ALIGN_RIGHT : UI_ALIGN_LEFT;
  for (int32_t i = 0; i < UI_VALUE_COUNT; ++i) object->mValues[i] = values[i];

  if (!mRoot) {
    // LEVEL, MODAL, DPAD and SCRIPT take effect on the root only; on other objects they are read
    // and then dropped.
    if (!hasLevel) return mErrors.Fail("Screen parent missing LEVEL.  %s in file %s", name, Path());
    if (level < 0 || level >= UI_LEVEL_COUNT) {
      return mErrors.Fail("Screen level %d of %s in file %s is outside 0..%d", level, name, Path(),
                          UI_LEVEL_COUNT - 1);
    }
    UIScreenFlags flags = UI_SCREEN_PLAIN;
    if (modal) flags = flags | UI_SCREEN_MODAL;
    if (dpad) flags = flags | UI_SCREEN_DPAD;
    // Ownership passes to the manager. From here on a failure is undone by removing the record, no
    // longer through mUnregisteredRoot.
    mRecord = mManager.AddScreen(mUnregisteredRoot.release(), UILevel{level}, flags);
    mRecord->keep = mLoader.mKeep ? 1 : 0;
    mRecord->fileName = mBaseName;
    mRoot = object;
    mScriptId = scriptId;
    if (scriptName) mScriptName = scriptName;
  }

  if (handlerName) {
    if (UIEventHandler handler = mManager.LookupHandler(handlerName)) object->AddEventHandler(handler);
  }
  if (tooltipTag) {
    if (const char16_t* tooltip = UIStringText(tooltipTag)) object->SetTooltipText(tooltip, 0);
  }
  // Must come after SetName. The walk also takes the names of any children the factory made, but
  // those cannot be named as PARENT, since only the object itself is entered below.
  NoteNames(object);
  // The index is the size before the push, so the third object is entered as 2; mObjects and
  // mDepths must grow together.
  mObjectByName[object->GetName()] = mObjects.size();
  mObjects.push_back(object);
  mDepths.push_back(depth);
  return true;
}

void CUIScript::CFileLoad::NoteNames(const CUIObject* object) {
  mTakenNames.insert(object->GetName());
  for (const CUIObject* child = object->GetFirstChild(); child; child = child->GetNextSibling()) NoteNames(child);
}

// Gives the object its COMMAND lines in file order. Only the first word is resolved here; the
// tokens go to the object with their arguments unchecked, as these may name screens of files not
// loaded yet.
bool CUIScript::CFileLoad::AddCommands(CParserChunk* chunk, CUIObject* object) {
  for (uint32_t i = 0; i < chunk->GetLineCount(); ++i) {
    const TParserLine* line = chunk->FindLineByKey(i);
    if (!IsTag(line, "COMMAND")) continue;
    auto tokens = std::make_unique<CParserTokens>(line->mData);
    if (tokens->mTokenCount == 0) {
      return mErrors.Fail("Command line with no commands in control %s in file %s", chunk->GetName(), Path());
    }
    int32_t command = UIFindCommand(tokens->GetToken(0));
    if (command < 0) {
      return mErrors.Fail("Unknown command %s in control %s in file %s", tokens->GetToken(0), chunk->GetName(),
                          Path());
    }
    object->AddCommand(command, std::move(tokens));
  }
  return true;
}

// Stores the "#" chunks that LoadObject passed over in the screen's record, so the root must be
// registered first. Their number is checked before any is stored.
bool CUIScript::CFileLoad::LoadAnims(CParserFile& file) {
  std::vector<CParserChunk*> chunks;
  for (uint32_t i = 0; i < file.GetChunkCount(); ++i) {
    CParserChunk* chunk = file.GetChunk(static_cast<int32_t>(i));
    if (chunk->GetName()[0] == '#') chunks.push_back(chunk);
  }
  if (static_cast<int32_t>(chunks.size()) > UI_FILE_MAX_ANIMS) {
    return mErrors.Fail("Too many animations defined in %s", Path());
  }
  for (size_t i = 0; i < chunks.size(); ++i) {
    const char* name = chunks[i]->GetName();
    // Case is ignored because the names are stored upper-cased. With at most 16 chunks this takes
    // at most 120 comparisons.
    for (size_t j = 0; j < i; ++j) {
      if (KernelStricmp(chunks[j]->GetName(), name) == 0) return mErrors.Fail("Duplicated anim chunk %s in %s", name, Path());
    }
    if (static_cast<int32_t>(std::strlen(name)) > UI_ANIM_CHUNK_NAME_MAX) {
      return mErrors.Fail("Animation name too long: %s in %s (max %d)", name, Path(), UI_ANIM_CHUNK_NAME_MAX);
    }
    TUIAnimDef& anim = mRecord->anims.emplace_back();
    // Drops the "#", so "#FadeIn" ends up as "FADEIN". The copy never writes the field's last
    // byte; a name that fills the rest relies on the new entry being zeroed.
    std::strncpy(anim.name, name + 1, UI_ANIM_NAME_SIZE - 1);
    KernelStrUpr(anim.name);
    for (uint32_t k = 0; k < chunks[i]->GetLineCount(); ++k) {
      const TParserLine* line = chunks[i]->FindLineByKey(k);
      if (!IsTag(line, "ANIM")) continue;
      if (anim.count >= UI_ANIM_MAX_ENTRIES) {
        KernelWarning("Too many UI animation entries, discarding: %s", Path());
        continue;
      }
      // A line that does not parse is dropped.
      if (mManager.GetAnimPlayer().ParseEntry(line->mData, anim.entries[anim.count], &mErrors)) ++anim.count;
      // A refused line alone is harmless: the count stays, and the next line reuses its slot. Only
      // an error that reached mErrors abandons the file.
      if (mErrors.HasFailed()) return false;
    }
  }
  return true;
}

// A root that was made is owned either by the record or by mUnregisteredRoot, so both are dealt
// with. The bare pointers are dropped too, since their objects are gone.
void CUIScript::CFileLoad::Abandon() {
  if (mRecord) mManager.RemoveScreenRecord(mRecord->GetId());
  mRecord = nullptr;
  mRoot = nullptr;
  mUnregisteredRoot.reset();
  mObjects.clear();
  mDepths.clear();
  mObjectByName.clear();
  mLoader.mStartScreen = mStartBefore;
}

// `loaded` is written only on success and may then be null, so callers must start with a null
// pointer.
bool CUIScript::LoadOne(const char* path, bool fatal, TUIScreenRecord** loaded) {
  CFileLoad load(*this, path, fatal);
  if (!load.Run()) {
    std::string message = load.GetMessage();
    load.Abandon();
    Skip(path, message);
    return false;
  }
  if (loaded) *loaded = load.GetRecord();
  return true;
}

void CUIScript::Skip(const char* path, const std::string& message) {
  mLastError = message;
  KernelWarning("UI file %s is not loaded: %s", path, message.c_str());
}

bool CUIScript::CheckScreen(TUIScreenRecord* record, const char* path, bool fatal) {
  CUILoadErrors errors(fatal);
  if (CheckTree(record->root.get(), errors)) return true;
  // Going back to none loses no earlier value, because LoadObject accepts a STARTSCREEN only while
  // there is none. The id is compared before the removal, after which `record` must not be used.
  if (mStartScreen == record->GetId()) mStartScreen = UI_ID_NONE;
  mManager.RemoveScreenRecord(record->GetId());
  Skip(path, errors.GetMessage());
  return false;
}

// The start screen is reset first, or one left from an earlier call would make the folder's own a
// duplicate. Each file is loaded as fatal, so the results are not looked at.
void CUIScript::LoadAll(const char* folder) {
  mStartScreen = UI_ID_NONE;
  mKeep = true;
  for (const std::string& path : ListUIFiles(folder)) LoadOne(path.c_str(), true, nullptr);
  mKeep = false;
  mManager.CheckDialogObjects();
  if (mStartScreen != UI_ID_NONE) mManager.ActivateScreen(mStartScreen, false);
}

bool CUIScript::LoadFolder(const char* folder) {
  struct TLoaded {
    // Used after later files have loaded and other screens were removed, so the manager must keep
    // its records in place.
    TUIScreenRecord* record;
    std::string path;
    bool fatal;
  };
  std::vector<TLoaded> loaded;
  bool ok = true;
  for (const std::string& path : ListUIFiles(folder)) {
    bool fatal = IsCoreUIFile(path.c_str());
    TUIScreenRecord* record = nullptr;
    if (!LoadOne(path.c_str(), fatal, &record)) ok = false;
    // Null means nothing new to check: the file failed, gave no root, or its screen was there
    // before.
    if (record) loaded.push_back(TLoaded{record, path, fatal});
  }
  // Commands may name screens of any file of the folder, so they are checked once all are in.
  for (const TLoaded& file : loaded) {
    if (!CheckScreen(file.record, file.path.c_str(), file.fatal)) ok = false;
  }
  return ok;
}

bool CUIScript::LoadFile(const char* path) {
  bool fatal = IsCoreUIFile(path);
  TUIScreenRecord* record = nullptr;
  if (!LoadOne(path, fatal, &record)) return false;
  return !record || CheckScreen(record, path, fatal);
}
