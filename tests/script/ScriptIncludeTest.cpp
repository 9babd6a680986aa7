/*
 * Writes small scripts into a fresh temporary folder, compiles them and checks how INCLUDE and
 * META lines, failed loads and extra files behave. The fixture makes that folder the working
 * folder before a test's body runs, so relative INCLUDE roots resolve inside it. A test writes its
 * files first, then either loads a script and calls a function in it, or asks for the message of
 * the failed load. The numbers the scripts return show which text was really compiled.
 */
#include "ScriptTestSupport.h"
#include "support/Fatal.h"
#include "support/TestPaths.h"

#include "kernel/hash/KernelHash.h"
#include "script/ScriptError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using testsupport::MakeTempDir;
using testsupport::WriteFileBytes;

// Runs a test from inside a folder of its own, since the last INCLUDE roots are relative to the
// working folder (the game's data root).
class ScriptIncludeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the switch below, since the working folder belongs to the whole process and
    // TearDown has to give later tests the old one back.
    mOld = std::filesystem::current_path();
    mRoot = MakeTempDir("include");
    std::filesystem::current_path(mRoot);
  }
  void TearDown() override { std::filesystem::current_path(mOld); }

  // Writes a file under the root and returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    WriteFileBytes(mRoot + "/" + name, text);
    return mRoot + "/" + name;
  }

  std::unique_ptr<CCScript> Load(const std::string& path, const char* contentFolder = nullptr) {
    return CCScript::Load(path.c_str(), &scripttest::Handler(), nullptr, contentFolder, nullptr);
  }

  // The message of the error a load gives ("" when it compiles).
  std::string LoadError(const std::string& path, const char* contentFolder = nullptr) {
    // With no answers queued, a compile error ends in KernelFatalException instead of another try.
    scripttest::CBoxAnswers box;
    try {
      Load(path, contentFolder);
    } catch (const KernelFatalException& e) {
      std::string report = e.what();
      std::size_t start = report.find(":\n") + 2;
      // Keeps what lies between the header's first ":\n" and the context, so a message of several
      // lines stays whole. With no context part, substr simply runs to the end of the report.
      return report.substr(start, report.find("\nContext:\n") - start);
    }
    return "";
  }

  int32_t Run(CCScript& script, const char* name) {
    // A new instance for each call, so no variables carry over from an earlier one. The functions
    // called here take no parameters, hence the null argument list.
    CScriptInstance instance(&script, 1);
    int32_t count = 0;
    return instance.CallFunction(instance.FindFunction(name, count), nullptr, 0);
  }

  std::filesystem::path mOld;
  std::string mRoot;
};

TEST_F(ScriptIncludeTest, IncludedTextReplacesTheLine) {
  Write("SCRIPTS/LIB.BSF", "FUNCTION R_One()\n{\n  RETURN 1\n}");
  std::string main = Write("SCRIPTS/MAIN.BSF", "INCLUDE \"lib.bsf\"\nFUNCTION F()\n{\n  RETURN R_One() + 1\n}\n");
  auto script = Load(main);
  ASSERT_TRUE(script);
  // The INCLUDE line's own newline remains after the included text, which is why LIB.BSF can end
  // without one; a newline also goes in front. The lower-case "lib.bsf" finds LIB.BSF because
  // include names are turned to upper case.
  EXPECT_STREQ(script->GetSource(),
               "\nFUNCTION R_One()\n{\n  RETURN 1\n}\nFUNCTION F()\n{\n  RETURN R_One() + 1\n}\n");
  EXPECT_EQ(Run(*script, "F"), 2);
  // The checksum covers the text as compiled, includes and all.
  uint32_t crc = script->GetCRC();
  EXPECT_EQ(crc, KernelCRC32(0x3E7A1C55, script->GetSource(), static_cast<uint32_t>(std::strlen(script->GetSource()))));
  // Only the included file changes, so a different checksum can come only from its text.
  Write("SCRIPTS/LIB.BSF", "FUNCTION R_One()\n{\n  RETURN 2\n}");
  auto changed = Load(main);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->GetCRC(), crc);
  EXPECT_EQ(Run(*changed, "F"), 3);
}

TEST_F(ScriptIncludeTest, SearchOrder) {
  // One name in every root: the script's own folder wins, then the content folder's battle
  // scripts, its scripts, the data root's battle scripts, its scripts, and the bare name.
  const char* roots[] = {"SCRIPTS/", "CONTENT/DATA/BATTLE/SCRIPTS/", "CONTENT/DATA/SCRIPTS/",
                         "DATA/BATTLE/SCRIPTS/", "DATA/SCRIPTS/", ""};
  std::string main = Write("SCRIPTS/MAIN.BSF", "INCLUDE \"WHERE.BSF\"\n");
  for (int i = 0; i < 6; ++i) {
    Write(std::string(roots[i]) + "WHERE.BSF", "FUNCTION Where()\n{\n  RETURN " + std::to_string(i) + "\n}\n");
  }
  // Each pass deletes the copy that just won, so the next root must answer: pass 0 returns 0 from
  // SCRIPTS/, pass 1 returns 1 from the content folder, and so on. After pass 5 no copy is left
  // and the load fails.
  for (int i = 0; i < 6; ++i) {
    auto script = Load(main, "CONTENT");
    ASSERT_TRUE(script);
    EXPECT_EQ(Run(*script, "Where"), i);
    std::filesystem::remove(std::string(roots[i]) + "WHERE.BSF");
  }
  EXPECT_EQ(LoadError(main, "CONTENT"), "Failed to load file WHERE.BSF as include from " + main);
}

TEST_F(ScriptIncludeTest, DuplicatesAndTheLimit) {
  // I0 to I64 make 65 files: the first 64 fill the limit exactly, and I64 goes one over.
  for (int i = 0; i < 65; ++i) Write("S/I" + std::to_string(i) + ".BSF", "// part " + std::to_string(i) + "\n");
  std::string includes;
  for (int i = 0; i < 64; ++i) includes += "INCLUDE \"I" + std::to_string(i) + ".BSF\"\n";
  EXPECT_EQ(LoadError(Write("S/OK.BSF", includes)), "");
  EXPECT_EQ(LoadError(Write("S/MANY.BSF", includes + "INCLUDE \"I64.BSF\"\n")),
            "Too many includes in the script file:  max is 64");

  std::string twice = Write("S/TWICE.BSF", "INCLUDE \"I1.BSF\"\nINCLUDE \"i1.bsf\"\n");
  // The names are compared in upper case, so i1.bsf repeats I1.BSF.
  EXPECT_EQ(LoadError(twice), "Found duplicated include I1.BSF in file " + twice);
  // Through another include too.
  Write("S/NEST.BSF", "INCLUDE \"I2.BSF\"\n");
  // NEST.BSF has already brought in I2.BSF. The error names the file holding the second INCLUDE,
  // not the nested one.
  std::string nested = Write("S/NESTED.BSF", "INCLUDE \"NEST.BSF\"\nINCLUDE \"I2.BSF\"\n");
  EXPECT_EQ(LoadError(nested), "Found duplicated include I2.BSF in file " + nested);
}

TEST_F(ScriptIncludeTest, NamesOutsideTheRootsAreRefused) {
  // This file really exists one level above S/, so the error for "../SECRET.BSF" comes from the
  // name itself and not from a failed search.
  Write("SECRET.BSF", "FUNCTION Secret()\n{\n}\n");
  const char* names[] = {"../SECRET.BSF", "/etc/passwd", "A\\B.BSF", "C:X.BSF", ""};
  for (const char* name : names) {
    std::string main = Write("S/BAD.BSF", std::string("INCLUDE \"") + name + "\"\n");
    std::string upper = name;
    // The message shows the name in upper case. The cast matters because toupper is undefined for
    // negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(LoadError(main), "Invalid INCLUDE file name " + upper + " in file " + main) << name;
  }
  EXPECT_EQ(LoadError(Write("S/NONE.BSF", "INCLUDE\n")), "Missing INCLUDE file.\nINCLUDE");
  // A name longer than any path, and longer than a token's text holds, is refused unread.
  const std::string longName(2000, 'A');
  std::string error = LoadError(Write("S/LONG.BSF", "INCLUDE \"" + longName + "\"\n"));
  // The fixed words take 26 characters, so 40 leaves 14 of the name to compare.
  EXPECT_EQ(error.substr(0, 40), "Invalid INCLUDE file name " + longName.substr(0, 14));
  EXPECT_EQ(LoadError(Write("S/PATH.BSF", "INCLUDE \"" + std::string(260, 'B') + "\"\n")),
            "Invalid INCLUDE file name " + std::string(260, 'B') + " in file " + mRoot + "/S/PATH.BSF");
}

TEST_F(ScriptIncludeTest, MetaTags) {
  auto script = Load(Write("M.BSF", "META AUTHOR \"Some One\"\nMETA VERSION 3\nFUNCTION F()\n{\n}\n"));
  ASSERT_TRUE(script);
  ASSERT_EQ(script->GetMetaCount(), 2);
  EXPECT_STREQ(script->GetMeta(0).tag, "AUTHOR");
  // A quoted value keeps its quotes, and a number is kept as text.
  EXPECT_STREQ(script->GetMeta(0).value, "\"Some One\"");
  EXPECT_STREQ(script->GetMeta(1).tag, "VERSION");
  EXPECT_STREQ(script->GetMeta(1).value, "3");
}

TEST_F(ScriptIncludeTest, YesRecompilesTheCorrectedFileAndNoEndsTheProgram) {
  std::string path = Write("FIX.BSF", "FUNCTION F()\n{\n  RETURN y\n}\n");
  {
    scripttest::CBoxAnswers box;
    box.answers = {true};
    // Corrects the file while the question is being asked, so the compile that follows the Yes
    // reads the new text.
    box.onAsk = [&] { Write("FIX.BSF", "FUNCTION F()\n{\n  RETURN 7\n}\n"); };
    auto script = Load(path);
    ASSERT_TRUE(script);
    EXPECT_EQ(Run(*script, "F"), 7);
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0].rfind("Script Error in " + path + ":\nFailed to find variable y", 0), 0u);
  }
  Write("FIX.BSF", "FUNCTION F()\n{\n  RETURN y\n}\n");
  {
    scripttest::CBoxAnswers box;
    box.answers = {true, true};  // asked again after the first Yes, since the file is unchanged
    EXPECT_FATAL_CONTAINS(Load(path), "Failed to find variable y");
    // Two asks use up the two Yes answers; the third finds none left and ends the program.
    EXPECT_EQ(box.asked.size(), 3u);
  }
  // Outside a load nothing can compile again: Yes ends the program too.
  scripttest::CBoxAnswers box;
  box.answers = {true};
  EXPECT_FATAL_CONTAINS(scripttest::Compile("FUNCTION F()\n{\n  RETURN y\n}\n"), "Failed to find variable y");
}

TEST_F(ScriptIncludeTest, MissingFilesAndExtraFiles) {
  scripttest::CBoxAnswers box;
  // A missing main script gives null without asking anything, whereas a missing INCLUDE is a
  // compile error.
  EXPECT_FALSE(Load(mRoot + "/NOPE.BSF"));
  EXPECT_TRUE(box.asked.empty());

  Write("A.BSF", "FUNCTION A()\n{\n  RETURN 1\n}");
  Write("B.BSF", "FUNCTION B()\n{\n  RETURN 2\n}");
  // The list ends at the null pointer, and an extra that doesn't exist is passed over.
  const char* extras[] = {"B.BSF", "MISSING.BSF", nullptr};
  auto both = CCScript::Load("A.BSF", &scripttest::Handler(), nullptr, nullptr, extras);
  ASSERT_TRUE(both);
  // The files are joined by a single newline, with none added after the last.
  EXPECT_STREQ(both->GetSource(), "FUNCTION A()\n{\n  RETURN 1\n}\nFUNCTION B()\n{\n  RETURN 2\n}");
  auto onlyExtras = CCScript::Load("MISSING.BSF", &scripttest::Handler(), nullptr, nullptr, extras);
  ASSERT_TRUE(onlyExtras);
  EXPECT_EQ(Run(*onlyExtras, "B"), 2);
}

TEST_F(ScriptIncludeTest, HighBytesBecomeSpaces) {
  // The literal is split because a hex escape takes every hex digit that follows, and would
  // swallow the 5. Once the byte is a space, the line reads RETURN 5.
  auto script = Load(Write("HIGH.BSF", "FUNCTION F()\n{\n  RETURN\xE9" "5\n}\n"));
  ASSERT_TRUE(script);
  EXPECT_EQ(Run(*script, "F"), 5);
}

}  // namespace
