// The walk over an effect file's chunks that the engine's particles and the battle share: the
// order of the chunks, particles numbered within their file, emitters found by the reader,
// the effect's own values, and the files every reader refuses.
#include "data/EffectFileReader.h"

#include "data/ParserChunk.h"
#include "data/ParserFile.h"
#include "support/Fatal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes each chunk as the walk hands it over; emitters are found by name among those noted,
// the newest first.
class CNotingEffectFile : public CEffectFileReader {
 public:
  // One note per callback, in call order, so a test compares the whole walk as one list.
  std::vector<std::string> notes;
  // A name's index here is its emitter number, the one effect notes print. A repeated name takes a
  // new number and keeps the old entry.
  std::vector<std::string> emitters;

 protected:
  void OnParticle(CParserChunk& chunk, const char* name) override {
    // Stays 0 in the note when the chunk has no LifeBase line.
    std::int32_t life = 0;
    chunk.GetValue("LifeBase", life);
    notes.push_back(std::string("particle ") + name + " " + std::to_string(life));
  }
  void OnEmitter(CParserChunk&, const char* name, const std::vector<std::uint32_t>& particles) override {
    std::string note = std::string("emitter ") + name;
    for (std::uint32_t p : particles) note += ' ' + std::to_string(p);
    notes.push_back(note);
    emitters.emplace_back(name);
  }
  std::int32_t FindEmitter(const char* name) const override {
    // The index is unsigned, so it is tested before it is decremented; an empty list then falls
    // straight through to -1.
    for (std::size_t i = emitters.size(); i-- > 0;)
      if (emitters[i] == name) return static_cast<std::int32_t>(i);
    return -1;
  }
  void OnEffect(CParserChunk&, const char* name, const TEffectFileEffect& effect) override {
    // The time is noted in whole tenths, 1.5 as 15, which keeps float formatting out of the
    // expected text.
    std::string note = std::string("effect ") + name + (effect.loops ? " loops " : " once ") +
                       std::to_string(static_cast<int>(effect.maxTime * 10.0f));
    for (std::uint32_t e : effect.emitters) note += ' ' + std::to_string(e);
    notes.push_back(note);
  }
};

// The name given to the walk is the one its fatal messages quote.
std::vector<std::string> Walk(const std::string& text) {
  CParserFile file(text.data(), text.size(), false, nullptr, PARSER_ERRORS_FATAL);
  CNotingEffectFile reader;
  reader.Walk(file, "FX.FXF");
  return reader.notes;
}

TEST(EffectFileReaderTest, ChunksInFileOrderWithTheirNamesResolved) {
  // ONCE stands before the second [$E] and so gets emitter 0, while LOOP comes after it and gets
  // emitter 1 twice. LOOP has no LOOPS line and is expected to loop with a time of 0. SMOKE is
  // particle 1 and spark 0, so the first emitter notes "1 0", in the order of its PARTICLE lines.
  const std::string text =
      "TEX0 PAGE.DDS\n"
      "[SPARK]\nLifeBase 3\n[smoke]\nLifeBase 9\n"
      "[$E]\nPARTICLE SMOKE\nPARTICLE spark\n"
      "[%ONCE]\nEMITTER E\nLOOPS false\nMAXTIME 1.5\n"
      "[$E]\nPARTICLE SPARK\n"
      "[%LOOP]\nEMITTER E\nEMITTER E\n";
  const std::vector<std::string> expected = {
      "particle SPARK 3", "particle smoke 9", "emitter E 1 0", "effect ONCE once 15 0",
      "emitter E 0",      "effect LOOP loops 0 1 1",
  };
  EXPECT_EQ(Walk(text), expected) << "particles by name without regard to case; the newest emitter of a name";
}

TEST(EffectFileReaderTest, BrokenFilesAreFatal) {
  // One character over the limit of 31.
  const std::string longName(32, 'N');
  // The two count limits are passed by exactly one: five particles against 4, nine emitters
  // against 8.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"TILES0 4\n", "Failed to find any effects chunk in FX.FXF"},
      {"[" + longName + "]\n", "Name " + longName + " too long in file FX.FXF (max is 31)"},
      {"[P]\n[p]\n", "Particle def (p) already defined"},
      {"[$E]\nPARTICLE NONE\n", "Failed to find the particle NONE defined in emitter E"},
      {"[P]\n[$E]\nPARTICLE P\nPARTICLE P\nPARTICLE P\nPARTICLE P\nPARTICLE P\n",
       "Too many particles in emitter E in FX.FXF (max is 4)"},
      {"[%X]\nEMITTER GHOST\n", "Failed to find emitter GHOST in the effect X"},
      {"[P]\n[$E]\nPARTICLE P\n[%X]\nEMITTER E\nEMITTER E\nEMITTER E\nEMITTER E\nEMITTER E\nEMITTER E\nEMITTER E\n"
       "EMITTER E\nEMITTER E\n",
       "Too many emitters in effect X in FX.FXF (max is 8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FATAL(Walk(c.text), c.message);
  }
}

}  // namespace
