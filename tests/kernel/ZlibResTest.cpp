/*
 * Exercises ZlibRes, whose blobs are a four-byte uncompressed size followed by a zlib stream. Most
 * tests build a blob from generated data with MakeBlob, then cut, damage or shrink something and
 * check the result. The outcome of the latest call is also kept in GetLastResult, so it has to be
 * read before another call replaces it.
 */
#include "kernel/files/ZlibRes.h"

#include "support/Fatal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Repetitive enough to compress, varied enough to need several 32 KB inflate steps.
std::vector<uint8_t> SampleData(size_t n) {
  std::vector<uint8_t> data(n);
  // A fixed seed gives the same bytes on every run, so blob sizes and cut points are repeatable.
  uint32_t seed = 12345;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 214013u + 2531011u;
    data[i] = static_cast<uint8_t>((i % 7 == 0) ? (seed >> 16) : ('a' + i % 13));
  }
  return data;
}

std::vector<uint8_t> MakeBlob(const std::vector<uint8_t>& source, int level = 9) {
  // Room for the worst case is reserved first, then trimmed to the length Compress returns.
  std::vector<uint8_t> blob(ZlibRes::CompressBound(source.size()));
  uint32_t n = ZlibRes::Compress(source.data(), blob.data(), uint32_t(source.size()),
                                 uint32_t(blob.size()), level);
  EXPECT_EQ(ZlibRes::GetLastResult(), Z_OK);
  blob.resize(n);
  return blob;
}

TEST(ZlibRes, EmptySourceGivesTwelveByteBlobThatInflatesToNothing) {
  std::vector<uint8_t> blob = MakeBlob({});
  // Four bytes of size field and the eight bytes of an empty zlib stream.
  ASSERT_EQ(blob.size(), 12u);
  EXPECT_EQ(blob[0] | blob[1] | blob[2] | blob[3], 0);
  EXPECT_EQ(ZlibRes::GetUncompressedSize(blob.data(), 12), 0u);
  uint32_t produced = 99;
  // With nothing to write, a null destination of size 0 is accepted. The preset 99 shows that
  // produced is really set.
  EXPECT_EQ(ZlibRes::Decompress(blob.data(), nullptr, &produced, 12, 0), Z_OK);
  EXPECT_EQ(produced, 0u);
  EXPECT_TRUE(ZlibRes::TestCompressedData(blob.data(), 12));
}

TEST(ZlibRes, RoundTripsDataAcrossSeveralInflateSteps) {
  // 200000 bytes are more than six steps of 32768, so the inflate loop has to carry its state
  // across calls.
  for (size_t n : {size_t(1), size_t(1000), size_t(200000)}) {
    std::vector<uint8_t> source = SampleData(n);
    std::vector<uint8_t> blob = MakeBlob(source);
    EXPECT_EQ(ZlibRes::GetUncompressedSize(blob.data(), uint32_t(blob.size())), n);
    EXPECT_TRUE(ZlibRes::TestCompressedData(blob.data(), uint32_t(blob.size())));
    std::vector<uint8_t> out(n);
    uint32_t produced = 0;
    EXPECT_EQ(ZlibRes::Decompress(blob.data(), out.data(), &produced, uint32_t(blob.size()),
                                  uint32_t(out.size())),
              Z_OK);
    EXPECT_EQ(produced, n);
    EXPECT_EQ(out, source);
  }
}

TEST(ZlibRes, TooSmallDestinationIsFatal) {
  std::vector<uint8_t> source = SampleData(100);
  std::vector<uint8_t> blob = MakeBlob(source);
  // One byte less than the size field announces, which must stop the call before it inflates.
  std::vector<uint8_t> out(99);
  uint32_t produced = 0;
  EXPECT_FATAL(ZlibRes::Decompress(blob.data(), out.data(), &produced, uint32_t(blob.size()), 99),
               "outputBufferSize >= *(u4 *)compressedData");
}

TEST(ZlibRes, CutBlobFailsTestAndDecompressWithoutHanging) {
  std::vector<uint8_t> source = SampleData(70000);
  std::vector<uint8_t> blob = MakeBlob(source);
  std::vector<uint8_t> out(source.size());
  // Cuts 0 to 3 fall inside the size field, 4 leaves no stream, and 5 and 6 end in or right after
  // the two-byte zlib header. The cuts near the end remove some or all of the four-byte Adler-32,
  // where the data may be complete but the stream is not.
  std::vector<size_t> cuts = {0, 1, 3, 4, 5, 6, 7, blob.size() / 2, blob.size() - 5,
                              blob.size() - 4, blob.size() - 1};
  for (size_t cut = 11; cut < blob.size(); cut += 997) cuts.push_back(cut);
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(ZlibRes::TestCompressedData(blob.data(), uint32_t(cut)));
    uint32_t produced = 0;
    // The destination has room for everything, so a failure can come only from the cut.
    int result = ZlibRes::Decompress(blob.data(), out.data(), &produced, uint32_t(cut),
                                     uint32_t(out.size()));
    EXPECT_TRUE(result == Z_BUF_ERROR || result == Z_DATA_ERROR) << result;
    EXPECT_EQ(ZlibRes::GetLastResult(), result);
  }
}

TEST(ZlibRes, BlobShorterThanItsSizeFieldIsDataError) {
  const uint8_t bytes[3] = {0xFF, 0xFF, 0xFF};
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(ZlibRes::GetUncompressedSize(bytes, n), 0u);
    EXPECT_FALSE(ZlibRes::TestCompressedData(bytes, n));
    uint32_t produced = 7;
    EXPECT_EQ(ZlibRes::Decompress(bytes, nullptr, &produced, n, 0), Z_DATA_ERROR);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(ZlibRes::GetLastResult(), Z_DATA_ERROR);
  }
}

TEST(ZlibRes, WrongSizeFieldStillPassesStreamTest) {
  std::vector<uint8_t> blob = MakeBlob(SampleData(500));
  // Only the size field changes: on a little-endian machine 500 becomes 417. TestCompressedData
  // does not compare it with the stream, so passing says nothing about that field.
  blob[0] ^= 0x55;
  EXPECT_TRUE(ZlibRes::TestCompressedData(blob.data(), uint32_t(blob.size())));
}

TEST(ZlibRes, CorruptStreamReportsZlibError) {
  std::vector<uint8_t> source = SampleData(5000);
  std::vector<uint8_t> blob = MakeBlob(source);
  blob[blob.size() - 2] ^= 0xFF;  // the Adler-32 trailer
  std::vector<uint8_t> out(source.size());
  uint32_t produced = 0;
  EXPECT_EQ(ZlibRes::Decompress(blob.data(), out.data(), &produced, uint32_t(blob.size()),
                                uint32_t(out.size())),
            Z_DATA_ERROR);
  EXPECT_FALSE(ZlibRes::TestCompressedData(blob.data(), uint32_t(blob.size())));
}

// Readers refuse a size field above the bound before they allocate, so the bound must hold
// for the most compressible data there is.
TEST(ZlibRes, NoBlobInflatesPastTheMostInflatedSize) {
  // Runs of zeros come close to deflate's limit of about 1032 to 1, and the bound must hold at low
  // and high levels alike.
  for (int level : {1, 6, 9}) {
    std::vector<uint8_t> zeros(size_t(8) << 20);
    std::vector<uint8_t> blob = MakeBlob(zeros, level);
    EXPECT_LE(zeros.size(), ZlibRes::MostInflatedSize(uint32_t(blob.size()))) << level;
  }
  std::vector<uint8_t> empty = MakeBlob({});
  // Twelve bytes less the size field leave 8 bytes of stream, giving 8256. Three bytes cannot hold
  // even the size field, so the bound is 0.
  EXPECT_EQ(ZlibRes::MostInflatedSize(uint32_t(empty.size())), 8u * 1032u);
  EXPECT_EQ(ZlibRes::MostInflatedSize(3), 0u);
}

TEST(ZlibRes, CompressIntoTooLittleRoomRecordsBufferError) {
  std::vector<uint8_t> source = SampleData(5000);
  std::vector<uint8_t> blob(20);
  ZlibRes::Compress(source.data(), blob.data(), uint32_t(source.size()), 20, 9);
  EXPECT_EQ(ZlibRes::GetLastResult(), Z_BUF_ERROR);
  // Three bytes have no room for the size field itself; this is reported the same way as a stream
  // that does not fit.
  ZlibRes::Compress(source.data(), blob.data(), uint32_t(source.size()), 3, 9);
  EXPECT_EQ(ZlibRes::GetLastResult(), Z_BUF_ERROR);
}

}  // namespace
