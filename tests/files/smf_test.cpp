/*
 * Tests the writer of Standard MIDI Files that carry SysEx dumps, from the single pieces up to
 * files on disk. Each piece test gives a writer a fresh SmfStream and checks both its bytes and
 * the count it returns, while problems land in the stream's messages instead of stopping the
 * write. BuildSmfImage is then checked byte for byte: a format-0 header, one MTrk chunk whose
 * length is filled in, three meta texts, one SysEx event per slot of full size, and an
 * end-of-track event. SaveStoreAsMidiFile is driven through a callback that chooses between one
 * file and one file per patch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/smf.h"
#include "synth/sysexmemory.h"
#include "testfolder.h"

using namespace tw;
using twtest::MakeDump;
using twtest::ReadBytes;
using twtest::TestFolder;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs one writer on an empty stream and returns what it put there; the writer's returned count
// goes to count when one is given.
Bytes Written(const std::function<int(SmfStream &)> &write, int *count = nullptr) {
    SmfStream s;
    const int n = write(s);
    if (count)
        *count = n;
    return s.bytes;
}

// Reads four bytes as one big-endian number, the way chunk lengths are stored, such as the track
// length at offset 18.
uint32_t BigEndianAt(const Bytes &b, size_t offset) {
    return uint32_t(b[offset]) << 24 | uint32_t(b[offset + 1]) << 16 |
           uint32_t(b[offset + 2]) << 8 | b[offset + 3];
}

// Copies count bytes starting at from; the whole range must lie inside b.
Bytes Range(const Bytes &b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
}

Bytes TextBytes(const std::string &s) {
    return Bytes(s.begin(), s.end());
}

} // namespace

// Each byte holds seven bits, with the high bit set on all but the last: 669 is 5*128+29, so 0x85
// then 0x1D.
TEST(SmfPieces, VariableLengthQuantities) {
    const struct {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {669, {0x85, 0x1D}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto &c : cases) {
        SmfStream s;
        EXPECT_EQ(writeVarLength(s, c.value), static_cast<int>(c.bytes.size())) << c.value;
        EXPECT_EQ(s.bytes, c.bytes) << c.value;
        EXPECT_TRUE(s.messages.empty());
    }
}

// 0x10000000 would need a fifth byte, more than a variable-length quantity may have, so nothing is
// written and the earlier byte stays alone.
TEST(SmfPieces, TooBigVariableLengthWritesNothingAndSaysSo) {
    SmfStream s;
    s.Put(0x42);
    EXPECT_EQ(writeVarLength(s, 0x10000000), 0);
    EXPECT_EQ(s.bytes, Bytes{0x42});
    EXPECT_THAT(s.messages, testing::ElementsAre("ERROR in writeVarLength:\rVAR too big !"));
}

// Only the low bytes are written, at most four: a count of 2 gives 0x56 0x78, a count of 9 gives
// all four.
TEST(SmfPieces, BigEndianCountsAndOverwrite) {
    int n = -1;
    EXPECT_EQ(Written([](SmfStream &s) { return WriteBigEndian(s, 0x12345678, 0); }, &n), Bytes{});
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Written([](SmfStream &s) { return WriteBigEndian(s, 0x12345678, 2); }, &n),
              (Bytes{0x56, 0x78}));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Written([](SmfStream &s) { return WriteBigEndian(s, 0x12345678, 9); }, &n),
              (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(n, 4);

    // Writing inside the stream overwrites; the stream does not grow.
    SmfStream s;
    for (int i = 0; i < 6; ++i)
        s.Put(0xEE);
    // Bytes 1 to 4 are replaced, 0xA886 padded to 00 00 A8 86, and the last 0xEE is kept.
    s.Seek(1);
    WriteBigEndian(s, 0xA886, 4);
    EXPECT_EQ(s.bytes, (Bytes{0xEE, 0x00, 0x00, 0xA8, 0x86, 0xEE}));
}

// "-" and empty texts give nothing, as does any text over 127 bytes, whose length would need a
// second byte.
TEST(SmfPieces, MetaTextWritesOnlyUsableTexts) {
    int n = -1;
    EXPECT_EQ(Written([](SmfStream &s) { return WriteMetaText(s, 0, "-", 3); }, &n), Bytes{});
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Written([](SmfStream &s) { return WriteMetaText(s, 0, "", 3); }, &n), Bytes{});
    EXPECT_EQ(Written([](SmfStream &s) { return WriteMetaText(s, 0, std::string(128, 'x'), 2); }),
              Bytes{});

    // 127 bytes of text plus the delta, 0xFF, type and length bytes make 131.
    const Bytes longest =
        Written([](SmfStream &s) { return WriteMetaText(s, 0, std::string(127, 'x'), 2); }, &n);
    EXPECT_EQ(n, 131);
    EXPECT_EQ(Range(longest, 0, 4), (Bytes{0x00, 0xFF, 0x02, 0x7F}));

    // A delta of 200 is 1*128+72, the two bytes 0x81 0x48, so seven bytes in all.
    EXPECT_EQ(Written([](SmfStream &s) { return WriteMetaText(s, 200, "ab", 4); }, &n),
              (Bytes{0x81, 0x48, 0xFF, 0x04, 0x02, 'a', 'b'}));
    EXPECT_EQ(n, 7);
}

TEST(SmfPieces, HeaderTrackHeaderEndOfTrack) {
    int n = -1;
    // MThd, chunk length 6, format 0, one track, then division 120 as 0x0078.
    EXPECT_EQ(Written([](SmfStream &s) { return WriteSmfHeader(s, 0, 1, 120); }, &n),
              (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x00, 0x78}));
    EXPECT_EQ(n, 14);
    EXPECT_EQ(Written([](SmfStream &s) { return WriteTrackHeader(s); }, &n),
              (Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 0}));
    EXPECT_EQ(n, 8);
    EXPECT_EQ(Written([](SmfStream &s) { return WriteEndOfTrack(s, 0); }, &n),
              (Bytes{0x00, 0xFF, 0x2F, 0x00}));
    EXPECT_EQ(n, 4);

    // Another format is noted and format 0 is written.
    SmfStream s;
    // Division 480 comes out as 0x01E0 while the format field still reads 0.
    EXPECT_EQ(WriteSmfHeader(s, 1, 1, 480), 14);
    EXPECT_EQ(Range(s.bytes, 8, 6), (Bytes{0, 0, 0, 1, 0x01, 0xE0}));
    EXPECT_THAT(s.messages,
                testing::ElementsAre(
                    "Function does NOT write SMF Format1\rFormat 0  will be written instead !"));
}

TEST(SmfPieces, SysExEventCarriesTheDumpWithoutItsFirstByte) {
    // The event writes 0xF0 itself, then the length 669 as 0x85 0x1D and the dump's bytes from
    // index 1 on, ending at its 0xF7: 1 + 1 + 2 + 669 = 673.
    const Bytes dump = MakeDump(0x09, 0, 3, 0x0A);
    SmfStream s;
    EXPECT_EQ(WriteSysExEvent(s, 20, dump), 673);
    ASSERT_EQ(s.bytes.size(), 673u);
    EXPECT_EQ(Range(s.bytes, 0, 4), (Bytes{0x14, 0xF0, 0x85, 0x1D}));
    EXPECT_EQ(Range(s.bytes, 4, 669), Range(dump, 1, 669));
    EXPECT_EQ(s.bytes.back(), 0xF7);
}

// The whole file: presets 0 and 5 full, a 669-byte slot at 9 that must not count.
TEST(SmfImageTest, TwoDumpsGiveTheExactFile) {
    TSysExMemory store(64);
    store.Slot(0) = MakeDump(0x09, 0, 0, 0x01);
    store.Slot(5) = MakeDump(0x09, 0, 5, 0x02);
    // 669 bytes falls short of the 670 given below as the full dump size, so this slot is left out
    // of the count and the file.
    store.Slot(9) = Bytes(669, 0x03);
    const SmfImage image = BuildSmfImage(store, "Peavey Spectrum Synth", 670, "", "");
    ASSERT_EQ(image.dumpCount, 2);
    const Bytes &b = image.bytes;
    // 14 header + 8 MTrk + 66 meta + 2 * 673 + 4 end of track = 1438; the chunk length counts
    // everything after the first 22 bytes.
    ASSERT_EQ(b.size(), 1438u);
    EXPECT_EQ(Range(b, 0, 14), (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x00, 0x78}));
    EXPECT_EQ(Range(b, 14, 4), TextBytes("MTrk"));
    EXPECT_EQ(BigEndianAt(b, 18), 1438u - 22u);

    Bytes meta;
    // Types 3, 4 and 2 come in this order, each as delta 0, 0xFF, type, length and text: 31 + 19 +
    // 16 = 66 bytes.
    for (const auto &[type, text] :
         {std::pair<uint8_t, std::string>{3, "SysEx Peavey Spectrum Synth"},
          {4, "untitled Device"},
          {2, "No Copyright"}}) {
        meta.insert(meta.end(), {0x00, 0xFF, type, static_cast<uint8_t>(text.size())});
        meta.insert(meta.end(), text.begin(), text.end());
    }
    ASSERT_EQ(meta.size(), 66u);
    EXPECT_EQ(Range(b, 22, 66), meta);

    // Preset 0 first, then preset 5, each exactly the stored bytes 1-669.
    EXPECT_EQ(Range(b, 88, 4), (Bytes{0x14, 0xF0, 0x85, 0x1D}));
    EXPECT_EQ(Range(b, 92, 669), Range(store.Slot(0), 1, 669));
    // The second event follows the first at 88 + 673 = 761, and end of track at 761 + 673 = 1434.
    EXPECT_EQ(Range(b, 761, 4), (Bytes{0x14, 0xF0, 0x85, 0x1D}));
    EXPECT_EQ(Range(b, 765, 669), Range(store.Slot(5), 1, 669));
    EXPECT_EQ(Range(b, 1434, 4), (Bytes{0x00, 0xFF, 0x2F, 0x00}));
}

TEST(SmfImageTest, SizesOfFullEmptyAndSingleStores) {
    TSysExMemory full(64);
    for (uint16_t i = 0; i < 64; ++i)
        full.Slot(i) = MakeDump(0x09, 0, static_cast<uint8_t>(i));
    SmfImage image = BuildSmfImage(full, kSmfExportTitle, 670, "", "");
    EXPECT_EQ(image.dumpCount, 64);
    // 22 + 66 + 64 * 673 + 4 = 43164, so the track length is 43142, that is 0xA886.
    EXPECT_EQ(image.bytes.size(), 43164u);
    EXPECT_EQ(Range(image.bytes, 18, 4), (Bytes{0x00, 0x00, 0xA8, 0x86}));

    TSysExMemory empty(64);
    image = BuildSmfImage(empty, kSmfExportTitle, 670, "", "");
    EXPECT_EQ(image.dumpCount, 0);
    // With no dumps only header, texts and end of track remain: 92 bytes, 70 of them inside the
    // track.
    EXPECT_EQ(image.bytes.size(), 92u);
    EXPECT_EQ(BigEndianAt(image.bytes, 18), 70u);

    TSysExMemory one(1);
    one.Slot(0) = MakeDump(0x0E, 3, 7);
    image = BuildSmfImage(one, kSmfExportTitle, 670, "", "");
    // A dump made with other arguments still counts: 22 + 66 + 673 + 4 = 765, the track holding
    // 743 bytes, 0x02E7.
    EXPECT_EQ(image.bytes.size(), 765u);
    EXPECT_EQ(Range(image.bytes, 18, 4), (Bytes{0x00, 0x00, 0x02, 0xE7}));
}

TEST(SmfImageTest, GivenTextsAndAbsentTitle) {
    TSysExMemory empty(1);
    const SmfImage image = BuildSmfImage(empty, "", 670, "(c) me", "Bass");
    // "SysEx" 9, "Bass" 8, "(c) me" 10, end of track 4.
    EXPECT_EQ(image.bytes.size(), 22u + 9 + 8 + 10 + 4);
    EXPECT_EQ(Range(image.bytes, 22, 9), (Bytes{0, 0xFF, 3, 5, 'S', 'y', 's', 'E', 'x'}));
    EXPECT_EQ(Range(image.bytes, 31, 8), (Bytes{0, 0xFF, 4, 4, 'B', 'a', 's', 's'}));
}

TEST(SmfExport, OneFileOrOneFilePerPatch) {
    TestFolder dir;
    TSysExMemory store(64);
    store.Slot(0) = MakeDump(0x09, 0, 0, 0x01);
    store.Slot(5) = MakeDump(0x09, 0, 5, 0x02);
    store.Slot(9) = Bytes(669, 0x03);
    // Only the date of the given time goes into the name; hour, minute and second do not.
    const std::string sub = SmfExportSubfolderName({2021, 1, 17, 14, 5, 9});
    EXPECT_EQ(sub, "Spectrum Synth - 64 RAM Patches as SMF file - 2021-01-17");

    int asked = 0;
    // The callback is asked once; false means one file for all patches, and the result 2 matches
    // the two full dumps.
    SmfWriteResult r = SaveStoreAsMidiFile(dir.path(), store, sub, [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.message, "");
    const auto folder = dir.path() / sub;
    EXPECT_THAT(twtest::FileNames(folder), testing::ElementsAre("All Patches.mid"));
    EXPECT_EQ(ReadBytes(folder / "All Patches.mid").size(), 1438u);

    // Per patch, files are named after the two-digit slot number, and the single file from before
    // is left in place.
    r = SaveStoreAsMidiFile(dir.path(), store, sub, [] { return true; });
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.message, "");
    EXPECT_THAT(
        twtest::FileNames(folder),
        testing::ElementsAre("All Patches 00.mid", "All Patches 05.mid", "All Patches.mid"));
    const Bytes five = ReadBytes(folder / "All Patches 05.mid");
    ASSERT_EQ(five.size(), 765u);
    EXPECT_EQ(Range(five, 92, 669), Range(store.Slot(5), 1, 669));
}

TEST(SmfExport, NoFullDumpIsReportedWithResultZero) {
    TestFolder dir;
    TSysExMemory store(64);
    store.Slot(2) = Bytes(669, 0x03);
    // With no full dump the result is 0 and reported as a failure, yet the single 92-byte file is
    // still written; per patch, nothing is written.
    SmfWriteResult r = SaveStoreAsMidiFile(dir.path(), store, "out", [] { return false; });
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.message, "Write File failed !\r\rResult = 0");
    EXPECT_EQ(ReadBytes(dir.path() / "out" / "All Patches.mid").size(), 92u);

    TestFolder other;
    r = SaveStoreAsMidiFile(other.path(), store, "out", [] { return true; });
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.message, "Write File failed !\r\rResult = 0");
    EXPECT_TRUE(twtest::FileNames(other.path() / "out").empty());
}

TEST(SmfExport, UnwritableFolderOrFileIsReported) {
    TestFolder dir;
    TSysExMemory store(64);
    store.Slot(1) = MakeDump(0x09, 0, 1);

    // The program folder is a file: the folder cannot be made, and nothing is asked.
    twtest::WriteBytes(dir / "blocker", {1, 2, 3});
    bool asked = false;
    // Making the subfolder fails before the callback is reached, so the question is never put.
    SmfWriteResult r = SaveStoreAsMidiFile(dir / "blocker", store, "out", [&] {
        asked = true;
        return false;
    });
    EXPECT_FALSE(asked);
    EXPECT_EQ(r.result, -2);
    EXPECT_THAT(r.message, testing::StartsWith("Error:  failed to create Directory"));
    EXPECT_THAT(r.message, testing::HasSubstr("blocker"));

    // A folder in the place of the file: reported, and what was there is untouched.
    std::filesystem::create_directories(dir / "out" / "All Patches.mid" / "keep");
    // The folder under the file's name is neither removed nor written into.
    r = SaveStoreAsMidiFile(dir.path(), store, "out", [] { return false; });
    EXPECT_EQ(r.result, -2);
    EXPECT_THAT(r.message, testing::StartsWith("Write File failed !"));
    EXPECT_THAT(r.message, testing::HasSubstr("All Patches.mid"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out" / "All Patches.mid" / "keep"));
    EXPECT_THAT(twtest::FileNames(dir / "out"), testing::ElementsAre("All Patches.mid"));

    // Per patch: the second file fails, the first stays.
    store.Slot(7) = MakeDump(0x09, 0, 7);
    std::filesystem::create_directories(dir / "out" / "All Patches 07.mid");
    // Slot 1 is written before slot 7 fails, and its file stays.
    r = SaveStoreAsMidiFile(dir.path(), store, "out", [] { return true; });
    EXPECT_EQ(r.result, -2);
    EXPECT_THAT(r.message, testing::HasSubstr("All Patches 07.mid"));
    EXPECT_EQ(ReadBytes(dir / "out" / "All Patches 01.mid").size(), 765u);
}
