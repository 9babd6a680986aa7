#pragma once
// CS3FReader: turns a parsed S3F text file into the loader's materials and frame tree (the
// format is described in 3DTxtLoader.h). Errors are fatal reports naming the file, or, for
// a reader made with fatal off, the first error kept and the read stopped.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

class C3DTxtLoader;
class CParserChunk;
class CParserFile;

class CS3FReader {
 public:
  CS3FReader(C3DTxtLoader& loader, CParserFile& file, bool fatal) : mLoader(loader), mFile(file), mFatal(fatal) {}

  // Fills the loader; false after an error (never with fatal on).
  bool Read();

 private:
  struct Object;
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool ReadMaterials();
  bool ReadObject(Object& object);
  bool ReadFaces(Object& object);
  CParserChunk* FrameChunk(const Object& object, std::uint32_t frame, std::uint32_t chunkIndex);
  bool ReadFrame(Object& object, std::uint32_t frame, std::uint32_t& chunkIndex);
  bool BuildTree(std::vector<std::unique_ptr<Object>>& objects);

  C3DTxtLoader& mLoader;
  CParserFile& mFile;
  bool mFatal;
  std::int32_t mVersion = 0;
  std::uint32_t mFrames = 0;
  std::uint32_t mChunkCount = 0;
};
