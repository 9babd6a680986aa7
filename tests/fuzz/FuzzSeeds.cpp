// Writes the seed corpora of the fuzz targets with the game's own writers, so that each
// target starts from inputs its reader accepts:  fuzz_seeds <corpus folder>
// The output is committed under tests/fuzz/corpus; keep every seed small.
#include "FuzzWorld.h"
#include "support/ImageFiles.h"
#include "support/ModelText.h"
#include "support/PackageImage.h"
#include "support/RepeatedLines.h"

#include "data/CampPackageManager.h"
#include "engine/models/3DTxtLoader.h"
#include "engine/textures/TextureCache.h"
#include "data/ParserWrite.h"
#include "kernel/diagnostics/KernelReport.h"
#include "kernel/files/ZlibRes.h"
#include "tools/files/CampaignRezPacker.h"
#include "world/state/BattleState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both folders are set by main before the first seed function runs. This one is absolute, so a
// change of the current folder, as the side arena needs while it is built, cannot move it.
std::string gCorpus;
std::string gScratch;

// Ends the process at once, so the cleanup at the end of main does not run and the scratch folder
// stays on disk after a failure.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_seeds: %s\n", what.c_str());
  std::exit(1);
}

// Opens corpus/<target>/<name> for writing.
std::FILE* Seed(const char* target, const char* name) {
  // Makes the target's folder on first use and does nothing when it exists, so seed functions may
  // share a target and come in any order.
  fs::create_directories(fs::path(gCorpus) / target);
  std::string path = (fs::path(gCorpus) / target / name).string();
  // Mode wb empties a seed left by an earlier run and writes line ends exactly as given, which
  // matters for seeds that differ only in CR LF.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("cannot write " + path);
  return f;
}

// The size is passed rather than measured, because many seeds hold zero bytes that would end a C
// string early.
void SeedBytes(const char* target, const char* name, const void* data, std::size_t size) {
  std::FILE* f = Seed(target, name);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void CopySeed(const char* target, const char* name, const std::string& from) {
  fs::create_directories(fs::path(gCorpus) / target);
  // Without overwrite_existing, copy_file throws when the seed is already there, so a second run
  // over the same corpus would stop here.
  fs::copy_file(from, fs::path(gCorpus) / target / name, fs::copy_options::overwrite_existing);
}

void ParserFileSeeds() {
  std::FILE* f = Seed("parser_file", "every_value.txt");
  // Line ends are mixed on purpose, CR LF here and LF below. The # line has // inside its address
  // as well as in front of a real comment.
  std::fputs("// a file of every kind of line\r\nVERSION 3\r\n#URL http://example.invalid/a // comment\r\n", f);
  std::fputs("\n[VALUES]\n", f);
  WriteTagInt(f, "COUNT", -42);
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so it survives only as an
  // unsigned number. The colour below has its top bit set for the same effect.
  WriteTagUnsigned(f, "SIZE", 4000000000u);
  WriteTagHex(f, "COLOUR", 0xFF4060A0u);
  WriteTagFloat(f, "SCALE", 1.5f);
  WriteTagString(f, "NAME", "Rifle squad");
  WriteTagBool(f, "ON", true);
  const float at[3] = {1.0f, -2.5f, 1e6f};
  WriteTagVector(f, "AT", at);
  WriteTagVectorCommas(f, "TO", at);
  // Holds zero, both sides of the sign change of a signed char (0x7F and 0x80), the largest byte
  // and a printable letter.
  const unsigned char bytes[] = {0, 1, 0x7F, 0x80, 0xFF, 'A'};
  WriteTagBinary(f, "BIN", bytes, sizeof bytes);
  // Lines written by hand: several numbers after one key, NAME a second time under [VALUES],
  // prefixes in double brackets, a header with blanks inside, a key with no value and a line after
  // END.
  std::fputs("LIST 1 2 -3 4\nNAME Rifles\n[[WIN]] NAME Rifles on this platform\n[[*WIN]] ONLY here\n", f);
  std::fputs("[[*MAC]] ONLY elsewhere\n[  SPACED  ]\nEMPTY\nEND\nAFTER 1\n", f);
  std::fclose(f);

  // Line and chunk counts past what 8 and 16 bits hold, which the parser's tables are sized by.
  for (const auto& [name, line, count] : {std::tuple{"lines_256.txt", "A\n", 256},
                                          std::tuple{"headers_256.txt", "[A]\n", 256},
                                          std::tuple{"headers_65537.txt", "[A]\n", 65537}}) {
    // 256 is the first count that 8 bits cannot hold and would wrap to 0; 65537 would wrap to 1 in
    // 16 bits. The largest text is 65537 lines of 4 bytes, 262148 bytes in all.
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    SeedBytes("parser_file", name, text.data(), text.size());
  }
}

void ZlibResSeeds() {
  // The same chunk stands twice, so the compressor has a long repeat to refer back to.
  const char text[] = "[RIFLES]\nCOST 10\nNAME Rifle squad\n[RIFLES]\nCOST 10\nNAME Rifle squad\n";
  // The length leaves out the terminating zero of the array. The empty case passes a valid pointer
  // with length 0.
  for (const auto& [name, source, length] :
       {std::tuple{"text.blob", text, uint32_t(sizeof text - 1)}, std::tuple{"empty.blob", text, 0u}}) {
    // The buffer is sized for the worst case, and only the n bytes that Compress reports go into
    // the seed.
    std::vector<uint8_t> blob(ZlibRes::CompressBound(length));
    uint32_t n = ZlibRes::Compress(source, blob.data(), length, uint32_t(blob.size()), 9);
    SeedBytes("zlib_res", name, blob.data(), n);
  }
}

// Three small files, one of them in a subfolder, with names in mixed case. WriteText makes the
// parent folders, so nothing has to exist beforehand. Both archive formats are seeded from this
// same content.
void MakeCampaignFolder(const std::string& folder) {
  fuzzworld::WriteText(folder + "/Campaign.txt", "CARRYOVER\n");
  fuzzworld::WriteText(folder + "/UNITS.TXT", "[RIFLES]\nCOST 10\n[MG]\nCOST 25\n");
  fuzzworld::WriteText(folder + "/SCENARIOS/MAP1.TXT", "SIZE 32\n");
}

void CampaignAccessSeeds() {
  std::string folder = gScratch + "/REZ";
  MakeCampaignFolder(folder);
  std::string error;
  // The archive lies beside the folder, not inside it, so it cannot become part of what is being
  // packed.
  std::string archive = gScratch + "/CAMPAIGN.REZ";
  if (!PackCampaignFolder(folder.c_str(), archive.c_str(), error)) Fail(error);
  CopySeed("campaign_access", "three_files.rez", archive);
}

void CampPackageSeeds() {
  std::string folder = gScratch + "/Mine";
  MakeCampaignFolder(folder);
  CCampPackageManager manager;
  // Zero means success here, unlike the packer above, which returns true. No output name is
  // passed: the package is picked up under the folder's own path with .CPF added.
  if (manager.BuildPackage(folder.c_str(), 1234) != 0) Fail("cannot build a package");
  CopySeed("camp_package", "three_files.cpf", folder + ".CPF");

  // Refused from their headers, before anything is written: a count of a million entries, and
  // one name twice (in two spellings).
  using testsupport::PackageBlob;
  std::string million = testsupport::PackageImage({{"A.TXT", PackageBlob("a")}, {"SUB/B.TXT", PackageBlob("b")}});
  // The four bytes are 0x000F4240 in little-endian order, which is 1000000. The length 4 must be
  // given because the last byte is zero, and replacing four bytes by four leaves the file size and
  // all later offsets alone.
  million.replace(16, 4, "\x40\x42\x0F\x00", 4);
  SeedBytes("camp_package", "million_entries.cpf", million.data(), million.size());
  // The first and last names differ only in letter case and in the kind of slash. B.TXT stands
  // between them, so comparing neighbours alone would not find the pair.
  const std::string twice = testsupport::PackageImage(
      {{"SUB/A.TXT", PackageBlob("a")}, {"B.TXT", PackageBlob("b")}, {"sub\\a.txt", PackageBlob("c")}});
  SeedBytes("camp_package", "one_name_twice.cpf", twice.data(), twice.size());
}

void BattleStateSeeds() {
  BattleState store;
  store.SetVersion(4100);
  std::vector<uint8_t> record(300);
  // The product is cut to a byte, so entry 37 (259) becomes 3. The values repeat only after 256
  // entries, which leaves little for the compressor to match within one record.
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(i * 7);
  // Three records of 4, 300 and 1 bytes: a small one, one whose length needs more than 8 bits, and
  // one that is no multiple of 4.
  store.Write(record.data(), 4);
  store.Write(record.data(), uint32_t(record.size()));
  store.Write(record.data(), 1);
  std::FILE* f = Seed("battle_state", "compressed.txt");
  std::fputs("VERSION 1004\n\n[INITIAL]\n", f);
  store.WriteChunk(f);
  std::fclose(f);

  // An uncompressed store: records as they are, each padded to 4 bytes.
  const uint8_t raw[] = {2, 0, 0, 0, 'h', 'i', 0, 0, 1, 0, 0, 0, '!', 0, 0, 0};
  // The 16 bytes are length 2, the letters h and i with two bytes of padding, then length 1, an
  // exclamation mark and three bytes of padding. Lengths are little-endian and do not count the
  // padding.
  BattleState old;
  old.SetData(raw, sizeof raw);
  old.SetCompressed(false);
  f = Seed("battle_state", "uncompressed.txt");
  old.WriteChunk(f);
  std::fclose(f);

  // The base has one record with the first 40 bytes of the same pattern, so the delta is taken
  // between stores that share content but differ in the number and length of their records.
  BattleState base;
  base.Write(record.data(), 40);
  std::vector<uint8_t> delta = store.MakeDelta(base);
  SeedBytes("battle_state", "delta.blob", delta.data(), delta.size());
}

void SideDataSeeds() {
  // The helper enters its data folder only while it builds the arena and then goes back, so the
  // current folder is the old one again when the save is written.
  std::unique_ptr<CSideArena> arena = fuzzworld::MakeSmallSideArena(gScratch + "/SIDES");
  std::FILE* f = Seed("side_data", "save.txt");
  arena->SaveSideData(f);
  std::fclose(f);
}

// The sample lists of data/, and the same with CR LF line ends.
void SoundListSeeds() {
  const std::string bank = "// bank\nRIFLE 0\nMGBURST 1\nA 2\n[CHUNK]\nA 383\n";
  const std::string music = "MENU\nA0\n\nA0 // battle\nWIN\n";
  for (const auto& [target, text] : {std::pair<const char*, std::string>{"sound_bank", bank}, {"music_list", music}}) {
    SeedBytes(target, "lf.txt", text.data(), text.size());
    std::string crlf;
    // Only the line ends change: A 2 with LF becomes A 2 with CR LF, and an empty line becomes a
    // bare CR LF.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    SeedBytes(target, "crlf.txt", crlf.data(), crlf.size());
  }
}

}  // namespace

void ImageSeeds() {
  using testsupport::DdsFile;
  using testsupport::DdsLayout;
  using testsupport::TgaFile;
  // 2 by 2 pixels of 32 bits take 16 bytes, the size of the pixel vector.
  const std::vector<uint8_t> raw = TgaFile({2, 2, 2, 32, 0x20}, std::vector<uint8_t>(16, 0x40));
  SeedBytes("tga", "raw32.tga", raw.data(), raw.size());
  // Run-length packets for 3 by 2 pixels of 24 bits: 0x81 repeats one pixel twice, 0x00 brings one
  // literal pixel, 0x02 three literal pixels. That is 2 + 1 + 3 = 6 pixels, and the packets end
  // exactly at the row ends.
  const std::vector<uint8_t> runs = TgaFile({10, 3, 2, 24}, {0x81, 1, 2, 3, 0x00, 4, 5, 6, 0x02, 7, 8, 9, 1, 2, 3, 4, 5, 6});
  SeedBytes("tga", "runs24.tga", runs.data(), runs.size());
  testsupport::TgaLayout withId{2, 1, 2, 16};
  // A TGA id field sits between the header and the pixels, so a reader must skip three bytes to
  // find the data. The pixels are 1 by 2 at 16 bits, 4 bytes.
  withId.idLength = 3;
  const std::vector<uint8_t> id = TgaFile(withId, {1, 2, 3, 4});
  SeedBytes("tga", "id16.tga", id.data(), id.size());

  DdsLayout dxt5;
  dxt5.width = dxt5.height = 8, dxt5.mipCount = 4, dxt5.fourCC = testsupport::kFourCCDxt5;
  // DXT5 takes 16 bytes for a block of 4 by 4 pixels. The 8 by 8 level has four blocks (64 bytes),
  // and the levels of 4, 2 and 1 pixels still take one whole block each, 112 bytes in all.
  std::vector<uint8_t> blocks(64 + 16 * 3);
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 37);
  const std::vector<uint8_t> chain = DdsFile(dxt5, blocks);
  SeedBytes("dds", "dxt5_chain.dds", chain.data(), chain.size());
  DdsLayout dxt1;
  // Neither side is a multiple of 4. Rounded up, 6 by 5 pixels need 2 by 2 blocks, and at 8 bytes
  // for a DXT1 block that gives the 32 bytes taken below.
  dxt1.width = 6, dxt1.height = 5, dxt1.fourCC = testsupport::kFourCCDxt1;
  const std::vector<uint8_t> odd = DdsFile(dxt1, std::vector<uint8_t>(blocks.begin(), blocks.begin() + 32));
  SeedBytes("dds", "dxt1_6x5.dds", odd.data(), odd.size());
  // Copies the DXT1 layout for its format and changes the size. Six faces of one 8-byte block each
  // make the 48 bytes below.
  DdsLayout cube = dxt1;
  cube.width = cube.height = 4, cube.cube = true;
  const std::vector<uint8_t> faces = DdsFile(cube, std::vector<uint8_t>(blocks.begin(), blocks.begin() + 48));
  SeedBytes("dds", "cube.dds", faces.data(), faces.size());
  DdsLayout masks;
  // The four masks cover all 16 bits without overlap: one bit of alpha and five for each colour.
  // The first pixel below, bytes 1 and 0x80, is 0x8001, alpha set and blue 1; the second is
  // 0x0002, alpha clear and blue 2.
  masks.width = masks.height = 2, masks.bitCount = 16, masks.red = 0x7c00, masks.green = 0x3e0, masks.blue = 0x1f;
  masks.alpha = 0x8000;
  const std::vector<uint8_t> pixels = DdsFile(masks, {1, 0x80, 2, 0, 3, 0x80, 4, 0});
  SeedBytes("dds", "a1r5g5b5.dds", pixels.data(), pixels.size());
}

// The fixture UI files of the UI tests, every type and keyword among them.
void UIFileSeeds() {
  // Goes up two levels from the corpus folder, so the argument must be tests/fuzz/corpus itself.
  // From another place the fixtures are not found and the copy throws.
  fs::path fixtures = fs::path(gCorpus) / ".." / ".." / "ui" / "fixtures" / "CORE" / "UI";
  for (const char* name : {"MAINMENU.TXT", "OPTIONS.TXT", "GAME.TXT", "GETSTRING.TXT", "LOADING.TXT"}) {
    CopySeed("ui_file", name, (fixtures / name).string());
  }
  // A chain of objects, each the parent of the next, deeper than a UI file may go.
  std::string chain = "[Root]\nTYPE OBJECT\nLEVEL 1\n[L1]\nTYPE OBJECT\n";
  // L1 has no parent, L2 names L1, and so on until L100 names L99, which makes 99 links.
  for (int i = 2; i <= 100; ++i) {
    chain += "[L" + std::to_string(i) + "]\nTYPE OBJECT\nPARENT L" + std::to_string(i - 1) + "\n";
  }
  SeedBytes("ui_file", "DEEPCHAIN.TXT", chain.data(), chain.size());
}

void ModelSeeds() {
  testsupport::GridModel still;
  const std::string grid = testsupport::GridModelS3F(still);
  SeedBytes("s3f", "quad.s3f", grid.data(), grid.size());
  // ARM comes before its parent BODY, so the parent must be found after the whole text is read.
  // ARM has vertices in its first frame only, while BODY, with MESHANIM, has them in both. Both
  // move by 10 in x between the frames, so ARM keeps its place relative to BODY.
  const std::string family =
      "VERSION 2\nFRAMES 2\nMATS 1\nMAT SKIN\nMAP C:\\ART\\SKIN@.TGA\n"
      "[ARM]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nPARENT BODY\nf [1, 2, 3]\nTVERTS 2\ntv [0, 0, 0]\ntv [1, 1, 0]\n"
      "tf [1, 2, 2]\nsg 1\n"
      "[ARM__FRM1]\ntrx (matrix3 [0, 1, 0] [-1, 0, 0] [0, 0, 1] [1, 0, 2])\nv [1, 0, 2]\nv [1, 1, 2]\nv [2, 0, 3]\n"
      "n [0, -1, 0]\nn [0, -1, 0]\nn [0, -1, 0]\n"
      "[ARM__FRM2]\ntrx (matrix3 [0, 1, 0] [-1, 0, 0] [0, 0, 1] [11, 0, 2])\n"
      "[BODY]\nFACECOUNT 1\nVERTCOUNT 3\nMAT SKIN\nMESHANIM true\nf [1, 2, 3]\nTVERTS 0\nsg 3\n"
      "[BODY__FRM1]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [0, 0, 0])\nv [0, 0, 0]\nv [1, 0, 0]\nv [0, 0, 1]\n"
      "n [0, -1, 0]\nn [0, -1, 0]\nn [0, -1, 0]\n"
      "[BODY__FRM2]\ntrx (matrix3 [1, 0, 0] [0, 1, 0] [0, 0, 1] [10, 0, 0])\nv [0, 0, 1]\nv [1, 0, 1]\nv [0, 0, 2]\n"
      "n [0, -1, 0]\nn [0, -1, 0]\nn [0, -1, 0]\n";
  SeedBytes("s3f", "family.s3f", family.data(), family.size());

  // The caches of both (never named as caches: no S4F file is committed), one quantised.
  TexCacheInit();
  // The table holds pointers to the two texts above rather than copies. The family is encoded
  // twice, and only the flag tells the two results apart.
  for (const auto& [name, text, flags] :
       {std::tuple{"quad.bin", &grid, 0u}, std::tuple{"family.bin", &family, 0u},
        std::tuple{"family_quantised.bin", &family, unsigned{C3DTxtLoader::FLAG_COMPRESS_ANIM}}}) {
    C3DTxtLoader loader(flags);
    // With PARSER_ERRORS_RETURN a bad text comes back as false, so the loader's own message can be
    // passed on.
    if (!loader.ParseS3FText(text->data(), text->size(), PARSER_ERRORS_RETURN)) Fail(loader.GetError());
    const std::vector<uint8_t> bytes = loader.EncodeS4F();
    SeedBytes("s4f", name, bytes.data(), bytes.size());
  }
  // The loaders live inside the loop body, so none of them is left when the texture cache goes.
  TexCacheShutdown();
}

void LightingSeeds() {
  // Vectors appear with commas and with blanks only. SQUADLIGHT has a direction of zero length,
  // which cannot be normalised, and the fog colour has parts above 1 and below 0.
  const char day[] =
      "SHADOWCOLOUR 0.30 , 0.32 , 0.38\nBLOOMSHARPNESS 5\nBLOOMBLUR 4\nFILLCOLOUR 0.55 0.62 0.72\n"
      "[WORLDLIGHT]\nDIRECTION 0.35 , -0.85 , 0.40\nAMBIENT 0.42 , 0.44 , 0.48\nCOLOUR 1.00 , 0.97 , 0.90\n"
      "[SQUADLIGHT]\nDIRECTION 0 0 0\n[FOG]\nSTART 2600\nEND 7000\nCOLOUR 2 , 0.76 , -1\n";
  SeedBytes("lighting", "day.txt", day, sizeof day - 1);
}

// Camera settings as a campaign would write them: the data's own, and one at its limits.
void MapViewSeeds() {
  const char* const plain =
      "PITCH 45\nZOOM 150\nZOOMLIMIT 600\nZOOMINLIMIT 100\nROTATE 0\nUNITCAMERAANGLE 10\n"
      "UNITCAMERAOFFSET 6\nUNITCAMERADISTANCE 20\nPITCHLIMIT 10\nFOV 45\n";
  SeedBytes("map_view", "plain.txt", plain, std::strlen(plain));
  // Unlike the plain text, this one has a chunk header. ZOOM sits exactly on ZOOMLIMIT, and
  // ZOOMINLIMIT (900) is larger than ZOOMLIMIT (600), so the two limits contradict each other.
  const char* const edges =
      "[VIEW]\nPITCH 90\nZOOM 600\nZOOMLIMIT 600\nZOOMINLIMIT 900\nROTATE -3600\nFOV 120\nUNITCAMERA TRUE\n";
  SeedBytes("map_view", "edges.txt", edges, std::strlen(edges));
}

// Effect files and water tuning: texts as a campaign would write them.
void EffectSeeds() {
  // Names are defined before they are used: the $ chunks refer to particles above them and the %
  // chunks to the $ chunks, without the prefix. LOOP has two emitters and gives two numbered pairs
  // of times for POP.
  const char* const effects =
      "TEX0 FIRE.DDS\nTILES0 4\nTILES1 2\n[SPARK]\nVelBase 0, 2, 0\nVelRand 1, 1, 1\nLifeBase 20\nEmission 2.5\n"
      "RBase 255\nAFadeBase -4\nTexBase 1\nTexRand 2\n[SMOKE]\nType 3\nGravity 0.1\nSizeDelta 1.05\n"
      "EmissionArea 4, 0, 4\n[$STREAM]\nPARTICLE SPARK\nPARTICLE SMOKE\nSTART 1\nEND 2\n[$POP]\nPARTICLE SPARK\n"
      "[%ONCE]\nLOOPS false\nMAXTIME 0\nEMITTER POP\n[%LOOP]\nMAXTIME 1\nEMITTER STREAM\nEMITTER POP\n"
      "POP0> 0\nPOP0< 0.25\nPOP1> 0.5\nPOP1< 0.75\n";
  SeedBytes("fxf", "effects.fxf", effects, std::strlen(effects));
  const char* const water = "6.1 1.0 0.01 0.0002 0.3\n";
  SeedBytes("water_tuning", "five.txt", water, std::strlen(water));
  // Stops after three of the five numbers, with no line end.
  const char* const three = "7 1 0.02";
  SeedBytes("water_tuning", "three.txt", three, std::strlen(three));
}

void LobbySeeds() {
  // MiscData is JSON held in a JSON string, hence the doubled escapes. Most numbers are quoted and
  // so is GameOver, while Viewed is a real boolean. The second player lacks Awards and Viewed.
  const char* const games =
      "0\r\n[{\"ChallengeID\":\"1\",\"InstanceID\":\"2\",\"TurnPlayer\":\"ann\",\"TurnSide\":\"1\",\"TurnNum\":\"3\","
      "\"StartDate\":\"d\",\"LastChangeDate\":\"e\",\"MiscData\":\"{\\\"mapName\\\":\\\"MP*A\\\",\\\"mapCRC\\\":"
      "\\\"0000001F\\\",\\\"coop\\\":false}\",\"CreatedBy\":\"CLIENT\",\"MiscDataCRC32\":\"9\",\"CRC32\":\"8\","
      "\"GameOver\":\"false\",\"Players\":[{\"Name\":\"ann\",\"Side\":\"2\",\"Awards\":\"1\",\"Viewed\":true},"
      "{\"Name\":\"bob\",\"Side\":\"1\"}]}]";
  SeedBytes("lobby_replies", "games.txt", games, std::strlen(games));
  const char* const challenges =
      "0\n[{\"ChallengeID\":\"4\",\"ChallengerName\":\"cy\",\"IssueDate\":\"d\",\"MiscData\":"
      "\"{\\\"mapName\\\":\\\"<C*O\\\",\\\"skType\\\":1}\",\"MiscDataCRC32\":\"5\",\"Private\":true,"
      "\"Players\":[{\"Name\":\"cy\",\"Side\":\"2\"}]}]";
  SeedBytes("lobby_replies", "challenges.txt", challenges, std::strlen(challenges));
  SeedBytes("lobby_replies", "status.txt", "-\n", 2);
  const char* const newGame = "NEWGAME#MP*ALAMO?0=ann";
  SeedBytes("lobby_download", "newgame.bin", newGame, std::strlen(newGame));
  // The sizes given by hand here and below count the characters without the terminating zero, so
  // they must change with the text.
  SeedBytes("lobby_download", "kicking.bin", "KICKING#bob", 11);
  SeedBytes("lobby_download", "error.bin", "17 no such game", 15);
  const std::string turn = "[SAVE]\nTURN 2\n[UNITS]\nA 1\n";
  // The length 17 counts the zero after the name, which parts it from the compressed save appended
  // below. Built without a length, the string would lose that zero.
  std::string running("RUNNING#MP*ALAMO\0", 17);
  std::vector<char> blob(256);
  const uint32_t length = ZlibRes::Compress(turn.data(), blob.data(), uint32_t(turn.size()), uint32_t(blob.size()), 9);
  running.append(blob.data(), length);
  SeedBytes("lobby_download", "running.bin", running.data(), running.size());
  const char* const entries = "<CAMPAIGN*SCEN^E9 x^25 ";
  SeedBytes("lobby_text", "entry.txt", entries, std::strlen(entries));
}

// Received games: the Duel's first turn of the turn_file seeds as the server hands it over, and
// forged turns of many short lines that inflate to the lobby's cap (8 MiB) from a few KB.
void PbemTurnSeeds() {
  std::vector<char> duel;
  {
    // No seed function here writes this file, so it must already be in the corpus folder.
    std::FILE* f = std::fopen((fs::path(gCorpus) / "turn_file" / "duel_first_turn.txt").string().c_str(), "rb");
    if (!f) Fail("the turn_file seeds come first");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) duel.insert(duel.end(), buffer, buffer + n);
    std::fclose(f);
  }
  const std::pair<const char*, std::string> turns[] = {
      {"duel_first_turn.bin", std::string(duel.begin(), duel.end())},
      {"short_lines.bin", testsupport::RepeatedLines("A\n", 8u << 20)},
      {"chunk_lines.bin", testsupport::RepeatedLines("[A]\n", 8u << 20)},
  };
  for (const auto& [name, turn] : turns) {
    // The 22 bytes are 21 characters and the zero that ends the name.
    std::string running("RUNNING#<SAMPLES*DUEL\0", 22);
    std::vector<char> blob(turn.size() + 1024);
    const uint32_t length = ZlibRes::Compress(turn.data(), blob.data(), uint32_t(turn.size()), uint32_t(blob.size()), 9);
    running.append(blob.data(), length);
    SeedBytes("pbem_turn", name, running.data(), running.size());
  }
  const std::string list = "[HEAD]\nFILENAME Extra.lst\n[A]\nNAME Winter War.cpf\nMAKER Someone\nDESC Snow\n"
                           "#URL https://mirror.example/winter.cpf\nCRC32 0badf00d\n";
  SeedBytes("content_list", "one_entry.txt", list.data(), list.size());
  const std::string shortLines = "[HEAD]\nFILENAME Short.lst\n" + testsupport::RepeatedLines("A\n", 4096);
  SeedBytes("content_list", "short_lines.txt", shortLines.data(), shortLines.size());
}

// The downloads: a content list (first byte: the toggles), message server replies (first byte:
// which reply), and the package of the camp_package seeds with no CRC-32 given.
void DownloadSeeds() {
  // The zero byte is added as a string of length 1, because a literal that begins with a zero
  // would convert to an empty string.
  const std::string list = std::string(1, '\0') +
                           "[A]\nNAME Winter War.cpf\nSHOWNAME Winter\nMAKER Someone\nDESC Snow\nTYPE 0\nSIZE 1.5\n"
                           "CRC32 0badf00d\n\n[B]\nNAME Duel.cpf\nMAKER M\nDESC D\nTYPE 1\n"
                           "#URL https://mirror.example/duel.cpf\n";
  SeedBytes("download_list", "two_entries.txt", list.data(), list.size());
  // The number in the first byte is written as a literal of its own: joined to the 0 that follows,
  // \x01 would be read as the single byte 0x10.
  const std::pair<const char*, std::string> replies[] = {
      {"main.txt", std::string(1, '\0') + "0\n2\n{\"Subject\":\"News\",\"Text\":\"Hello\\nthere\",\"MessageID\":\"41\"}\n"
                                         "{\"Subject\":\"Old\",\"Text\":\"x\",\"MessageID\":\"7\",\"Viewed\":\"0\"}\n"},
      {"private.txt", "\x01" "0\n{\"Subject\":\"Mine\",\"Text\":\"p\",\"MessageID\":\"9\"}\n"},
      {"version.txt", "\x02" "0\n{\"ErrorCode\":0,\"clientVersion\":\"10101\"}"},
      {"awards.txt", "\x03" "0\n{\"Awards\":\"5\"}"},
  };
  for (const auto& [name, bytes] : replies) SeedBytes("server_reply", name, bytes.data(), bytes.size());
  // The four zero bytes in front stand for the CRC-32 that is not given; the package image starts
  // at offset 4.
  const std::string package = std::string(4, '\0') + testsupport::PackageImage({{"CAMPAIGN.TXT", testsupport::PackageBlob("CARRYOVER\n")}});
  SeedBytes("download_install", "one_file.cpf", package.data(), package.size());
}

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: fuzz_seeds <corpus folder>");
  gCorpus = fs::absolute(argv[1]).string();
  // The process id keeps runs at the same time apart. An old folder under the same id is removed
  // first, so no stale file gets into a package.
  gScratch = (fs::temp_directory_path() / ("salient-fuzz-seeds-" + std::to_string(getpid()))).string();
  fs::remove_all(gScratch);
  fs::create_directories(gScratch + "/Documents");
  // The user folder and the log are redirected before the first seed function, so the game code
  // called there works in the scratch folder.
  setenv("SALIENT_DOCUMENTS", (gScratch + "/Documents").c_str(), 1);
  KernelSetLogPath((gScratch + "/error.log").c_str());
  KernelSetDebuggerOutputEnabled(false);

  ParserFileSeeds();
  ZlibResSeeds();
  CampaignAccessSeeds();
  CampPackageSeeds();
  BattleStateSeeds();
  SideDataSeeds();
  ImageSeeds();
  SoundListSeeds();
  UIFileSeeds();
  ModelSeeds();
  LightingSeeds();
  MapViewSeeds();
  EffectSeeds();
  LobbySeeds();
  PbemTurnSeeds();
  DownloadSeeds();

  fs::remove_all(gScratch);
  return 0;
}
