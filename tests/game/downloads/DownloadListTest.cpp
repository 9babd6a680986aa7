// The downloads screen's rows, its progress text and the addresses it may ask.
#include "game/downloads/DownloadList.h"

#include "data/ParserFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Leaves link and the CRC fields at their defaults, which the address test relies on when it
// expects no address without a content host. The size of 1.5 is what later shows as "1.50MB".
TContentEntry Entry(const char* name, uint32_t type, bool isNew = false) {
  TContentEntry entry;
  entry.name = name;
  entry.shownName = std::string("Shown ") + name;
  entry.description = "About it";
  entry.type = type;
  entry.size = 1.5f;
  entry.isNew = isNew;
  return entry;
}

TEST(DownloadListTest, RowsFollowTheTogglesAndLeaveOutWhatIsInstalled) {
  // Positions matter, because the expected rows are indexes into this vector. Type 0 is hidden by
  // hideSingle and type 1 by hideMulti. Type 2 is never listed, and neither is a name with a slash
  // in it.
  const std::vector<TContentEntry> entries{Entry("One.cpf", 0, true), Entry("Two.cpf", 1), Entry("Odd.cpf", 2),
                                           Entry("Here.cpf", 0), Entry("Nopath/x.cpf", 0), Entry("Dup.cpf", 1)};
  // Here.cpf is matched as CAMPAIGNS/HERE, upper case and without its extension, so entry 3 drops
  // out. Dup.cpf is of type 1 and stays listed although CAMPAIGNS/DUP exists, so that folder does
  // not count as its installed copy.
  const std::set<std::string> installed{"CAMPAIGNS/HERE", "CAMPAIGNS/DUP"};
  auto exists = [&](const std::string& folder) { return installed.count(folder) != 0; };
  struct TCase {
    bool hideSingle, hideMulti;
    std::vector<int32_t> rows;
  };
  for (const TCase& c : {TCase{false, false, {0, 1, 5}}, TCase{true, false, {1, 5}}, TCase{false, true, {0}},
                         TCase{true, true, {}}}) {
    std::vector<int32_t> rows;
    for (const TDownloadRow& row : DownloadRows(entries, c.hideSingle, c.hideMulti, exists, "MB")) rows.push_back(row.entry);
    EXPECT_EQ(rows, c.rows) << c.hideSingle << c.hideMulti;
  }
  const std::vector<TDownloadRow> rows = DownloadRows(entries, false, false, exists, "MB");
  EXPECT_EQ(rows[0].title, "Shown One.cpf");
  EXPECT_EQ(rows[0].colour, DOWNLOAD_NEW_ROW_COLOUR);
  EXPECT_EQ(rows[1].colour, 0u);
  EXPECT_EQ(rows[0].detail, "About it (1.50MB)");
}

TEST(DownloadListTest, ProgressIsInWholeKilobytesAndAloneBelowOne) {
  struct TCase {
    uint32_t received, total;
    const char* text;
    int32_t percent;
  };
  // The percentage is worked out from whole kilobytes: 512 of 2048 bytes is 0K of 2K, hence 0% and
  // not 25%. A total below 1024 bytes counts as unknown and leaves the received amount alone.
  // Receiving more than the total stops the percentage at 100 but still shows the true amounts.
  for (const TCase c : {TCase{0, 0, "0K", 0}, TCase{5000, 0, "4K", 0}, TCase{600, 1023, "0K", 0},
                        TCase{512, 2048, "0% (0K / 2K)", 0}, TCase{1024, 2048, "50% (1K / 2K)", 50},
                        TCase{3 << 20, 4 << 20, "75% (3072K / 4096K)", 75},
                        TCase{5 << 20, 4 << 20, "100% (5120K / 4096K)", 100}}) {
    // Starts at -1 so that a case expecting 0 proves the function wrote the value, even when the
    // total is unknown.
    int32_t percent = -1;
    EXPECT_EQ(DownloadProgressText(c.received, c.total, percent), c.text);
    EXPECT_EQ(percent, c.percent) << c.text;
  }
}

TEST(DownloadListTest, ACustomAddressIsAPlainHttpAddressShorterThan512) {
  struct TCase {
    std::u16string text;
    bool accepted;
  };
  for (const TCase& c : {TCase{u"http://lists.example/mine.txt", true}, TCase{u"https://lists.example/a?b=c", true},
                         TCase{u"http://lists.example/a b", false}, TCase{u"http://lists.example/a!", false},
                         TCase{u"ftp://lists.example/a", false}, TCase{u"file:///etc/passwd", false},
                         TCase{u"lists.example/a", false}, TCase{u"http://", false},
                         TCase{u"http://lists.example/\u00e9", false}, TCase{u"", false},
                         TCase{u"http://x/" + std::u16string(502, u'a'), true},
                         TCase{u"http://x/" + std::u16string(503, u'a'), false}}) {
    EXPECT_EQ(IsAcceptedCustomAddress(c.text), c.accepted) << c.text.size();
  }
}

TEST(DownloadListTest, APackageIsAskedAtItsOwnHttpAddressOrOnTheContentHost) {
  TContentEntry entry = Entry("Winter War.cpf", 0);
  EXPECT_EQ(DownloadPackageUrl(entry, "https://content.example", "Salient_pc"),
            "https://content.example/Salient_pc/Winter%20War.cpf");
  EXPECT_EQ(DownloadPackageUrl(entry, "", "Salient_pc"), "");
  // An entry's own link wins and needs no content host.
  entry.link = "https://mirror.example/w.cpf";
  EXPECT_EQ(DownloadPackageUrl(entry, "", "Salient_pc"), "https://mirror.example/w.cpf");
  // A refused link yields no address at all; it does not fall back to the content host, which is
  // given here and would otherwise answer.
  for (const char* link : {"ftp://mirror.example/w.cpf", "file:///etc/passwd", "javascript:x", "https://a b/"}) {
    entry.link = link;
    EXPECT_EQ(DownloadPackageUrl(entry, "https://content.example", "Salient_pc"), "") << link;
  }
  entry = Entry("../up.cpf", 0);
  EXPECT_EQ(DownloadPackageUrl(entry, "https://content.example", "Salient_pc"), "");
}

}  // namespace

namespace {

TEST(DownloadListTest, ACatalogueEntryCarriesItsPackagesCrcOrIsLeftOut) {
  struct TCase {
    const char* crc;
    bool listed;
    uint32_t value;
  };
  // The value is read as hexadecimal of up to eight digits. One that cannot be read drops the
  // whole entry, so a package is not offered with its check silently missing.
  for (const TCase c : {TCase{"0badf00d", true, 0x0BADF00Du}, TCase{"12345678", true, 0x12345678u},
                        TCase{"FFFFFFFF", true, 0xFFFFFFFFu}, TCase{"123456789", false, 0}, TCase{"xyz", false, 0},
                        TCase{"-1", false, 0}}) {
    const std::string text = std::string("[E]\nNAME A.cpf\nMAKER M\nDESC D\nCRC32 ") + c.crc + "\n";
    std::unique_ptr<CParserFile> file = CContentCatalogue::ParseList(text.data(), text.size(), "test");
    ASSERT_TRUE(file);
    CContentCatalogue catalogue;
    catalogue.Read(*file, false, false, false, nullptr);
    ASSERT_EQ(catalogue.Entries().size(), c.listed ? 1u : 0u) << c.crc;
    if (c.listed) {
      EXPECT_TRUE(catalogue.Entries()[0].hasCrc);
      EXPECT_EQ(catalogue.Entries()[0].crc, c.value) << c.crc;
    }
  }
}

}  // namespace
