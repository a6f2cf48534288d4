// Writes the seed corpora of the harnesses into <folder>/<harness>/: dumps of both devices
// made by the virtual module's generator, files of the sizes around one dump, ROM tables laid
// out as the program's own and broken in the ways a table can be, the program's own request
// texts, and message sequences of a download, a single fetch and an edit.
//   fuzz_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <shapefil.h>

#include "emulator/virtualmodule.h"
#include "framing.h"
#include "midi/mididevices.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

int written = 0;

void Write(const fs::path &folder, const std::string &name, const Bytes &bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ++written;
}

Bytes Named(Bytes dump, const std::string &name) {
    tw::EncodePatchName(dump, name);
    return dump;
}

// The name at the place an earlier layout used.
Bytes OldPlaceNamed(Bytes dump, const std::string &name) {
    for (size_t k = 0; k < name.size(); ++k) {
        dump[tw::OldNameOffset + 2 * k] = static_cast<uint8_t>(static_cast<uint8_t>(name[k]) >> 4);
        dump[tw::OldNameOffset + 2 * k + 1] = static_cast<uint8_t>(name[k] & 0x0F);
    }
    return dump;
}

Bytes Concat(const std::vector<Bytes> &parts) {
    Bytes all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The part of a dump between the header and F7, as a wrapped record body.
Bytes Body(const Bytes &dump) {
    return Bytes(dump.begin() + 7, dump.end() - 1);
}

void SyxSeeds(const fs::path &dir) {
    const Bytes synth = tw::GeneratedPatch(0, 3);
    const Bytes bass = tw::GeneratedPatch(1, 12);
    Write(dir, "synth.syx", synth);
    Write(dir, "bass.syx", bass);
    Write(dir, "named.syx", Named(synth, "Warm Pad"));
    Write(dir, "utf8.syx", Named(bass, "azAZ\xC3\xA4\xC3\xB6\xC3\xBC"));
    Write(dir, "oldplace.syx", OldPlaceNamed(synth, "Old Lead"));
    Bytes full = Named(synth, std::string(39, 'N'));
    full[667] = 0x04;
    full[668] = 0x01;
    Write(dir, "fullname.syx", full);
    Write(dir, "short669.syx", Bytes(synth.begin(), synth.end() - 1));
    Bytes long671 = synth;
    long671.push_back(0xF7);
    Write(dir, "long671.syx", long671);
    Bytes three = Concat({synth, tw::GeneratedPatch(0, 4), tw::GeneratedPatch(0, 5)});
    three.insert(three.end(), 100, 0x11);
    Write(dir, "three.syx", three);
    Bytes organ = synth;
    organ[5] = 0x0D;
    Write(dir, "organ.syx", organ);
}

void ModuleSeeds(const fs::path &dir) {
    using twfuzz::AppendRecord;
    using twfuzz::kWrapSysEx;
    {
        Bytes s = {0x00}; // Synth, channel 1
        AppendRecord(s, kWrapSysEx, {0x01, 0x7F});
        AppendRecord(s, kWrapSysEx, {0x01, 0x05});
        AppendRecord(s, kWrapSysEx, {0x01, 0xC8});
        AppendRecord(s, kWrapSysEx, {0x10});
        Write(dir, "requests", s);
    }
    {
        Bytes s = {0x31}; // Bass II, channel 4
        for (const Bytes &m : tw::BankAndProgramChangeBytes(3, 70))
            AppendRecord(s, 0, m);
        AppendRecord(s, kWrapSysEx, {0x08, 0x00, 0x09, 0x01, 0x02});
        AppendRecord(s, kWrapSysEx, {0x08, 0x02, 0x4A, 0x01, 0x03});
        for (const Bytes &m : tw::BankAndProgramChangeBytes(3, 7))
            AppendRecord(s, 0, m);
        AppendRecord(s, kWrapSysEx, {0x07, 0x00});
        AppendRecord(s, kWrapSysEx, {0x01, 0x07});
        Write(dir, "edit-store", s);
    }
    {
        Bytes s = {0x00};
        Bytes dump = tw::GeneratedPatch(0, 9);
        dump[tw::PatchNumberOffset] = 9;
        AppendRecord(s, kWrapSysEx, Body(dump));
        AppendRecord(s, 0, dump);
        AppendRecord(s, kWrapSysEx, {0x01, 0x09});
        AppendRecord(s, 0, {0xFF});
        AppendRecord(s, 0, {0x90, 0x3C, 0x40});
        Write(dir, "dump-in", s);
    }
}

constexpr uint8_t kComplete = twfuzz::receipt::kCompleteFirst;
constexpr uint8_t kTimeout = twfuzz::receipt::kTimeoutFirst;
constexpr uint8_t kToggleDetect = twfuzz::receipt::kToggleDetect;
constexpr uint8_t kOtherModel = twfuzz::receipt::kOtherModel;
constexpr uint8_t RequestOf(uint8_t state) {
    return twfuzz::receipt::RequestFlags(state);
}
// The context byte: no family and no answers owed, as the harness began; the Synth chosen with
// the answers owed, on two outputs; the Bass II chosen.
constexpr uint8_t kNoContext = twfuzz::receipt::ContextByte(0, false, 0);
constexpr uint8_t kSynthContext = twfuzz::receipt::ContextByte(1, true, 2);
constexpr uint8_t kBassContext = twfuzz::receipt::ContextByte(2, true, 2);

void ReceiptSeeds(const fs::path &dir) {
    using twfuzz::AppendRecord;
    { // the end of a download: a few dumps, an echo, the last dump, a late one
        Bytes s = {2, 0, kNoContext};
        for (int p : {0, 1, 2, 62})
            AppendRecord(s, 0, tw::GeneratedPatch(0, p));
        Bytes echo;
        tw::SysExTextToStream(tw::SYSEXstr_DumpRequest_All_64_RAMpatches("0209", 0), echo);
        AppendRecord(s, 0, echo);
        AppendRecord(s, 0, tw::GeneratedPatch(0, 63));
        AppendRecord(s, kComplete, tw::GeneratedPatch(0, 5));
        Bytes rom = tw::GeneratedPatch(0, 200);
        AppendRecord(s, RequestOf(2), rom);
        Write(dir, "download", s);
    }
    { // a single fetch of patch 7 whose dump names patch 12, then the edit buffer
        Bytes s = {0, 7, kNoContext};
        AppendRecord(s, RequestOf(3), Bytes{0x07});
        AppendRecord(s, 0, tw::GeneratedPatch(0, 12));
        AppendRecord(s, kComplete | RequestOf(4), tw::GeneratedPatch(0, 30));
        AppendRecord(s, kComplete, tw::GeneratedPatch(0, 31));
        AppendRecord(s, RequestOf(5),
                     Bytes{0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x07, 0x00, 0xF7});
        Write(dir, "single-edit", s);
    }
    { // the port detection: the echo, the answer, a second answer; then a timeout
        Bytes s = {0x83, 0, kSynthContext};
        AppendRecord(s, twfuzz::kWrapSysEx, {0x01, 0x00});
        AppendRecord(s, 0, tw::GeneratedPatch(1, 1));
        AppendRecord(s, 0, tw::GeneratedPatch(0, 1));
        AppendRecord(s, 0, tw::GeneratedPatch(0, 0));
        AppendRecord(s, kTimeout | kToggleDetect | RequestOf(3), tw::GeneratedPatch(0, 2));
        Write(dir, "detect", s);
    }
    { // late answers: the fetch of patch 5 runs out, the one of 7 gets 5's answer first
        Bytes s = {0, 5, kSynthContext};
        AppendRecord(s, RequestOf(3), Bytes{0x05});
        AppendRecord(s, kTimeout | RequestOf(3), Bytes{0x07});
        AppendRecord(s, 0, tw::GeneratedPatch(0, 5));
        AppendRecord(s, 0, tw::GeneratedPatch(0, 7));
        AppendRecord(s, kComplete | RequestOf(2), Bytes{0x00});
        for (int p : {0, 1, 2})
            AppendRecord(s, 0, tw::GeneratedPatch(0, p));
        AppendRecord(s, kTimeout | RequestOf(3), Bytes{0x09});
        AppendRecord(s, 0, tw::GeneratedPatch(0, 40));
        AppendRecord(s, 0, tw::GeneratedPatch(0, 9));
        AppendRecord(s, kComplete, tw::GeneratedPatch(0, 9));
        Write(dir, "late-answers", s);
    }
    { // the other device's dumps in the download, a fetch and the edit buffer of the Bass II
        Bytes s = {2, 0, kBassContext};
        AppendRecord(s, 0, tw::GeneratedPatch(1, 0));
        AppendRecord(s, 0, tw::GeneratedPatch(0, 1));
        Bytes wrapped = Body(tw::GeneratedPatch(1, 2));
        AppendRecord(s, twfuzz::kWrapSysEx, wrapped);
        AppendRecord(s, twfuzz::kWrapSysEx | kOtherModel, wrapped);
        AppendRecord(s, 0, tw::GeneratedPatch(0, 63));
        AppendRecord(s, 0, tw::GeneratedPatch(1, 63));
        AppendRecord(s, kComplete | RequestOf(3), tw::GeneratedPatch(0, 4));
        AppendRecord(s, 0, tw::GeneratedPatch(1, 4));
        AppendRecord(s, kComplete | RequestOf(4), tw::GeneratedPatch(0, 8));
        AppendRecord(s, 0, tw::GeneratedPatch(1, 8));
        AppendRecord(s, kComplete, tw::GeneratedPatch(1, 8));
        Write(dir, "other-device", s);
    }
}

Bytes ReadAll(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table laid out as the program's ROM tables (ROM_PATCH, NAME, RESET_RAM; language driver
// 87, Windows ANSI), with names that use bytes of that code page, then broken copies of it.
void RomTableSeeds(const fs::path &dir) {
    fs::create_directories(dir);
    const fs::path made = dir / "made.dbf";
    DBFHandle dbf = DBFCreate(made.string().c_str());
    if (!dbf)
        return;
    DBFAddField(dbf, "ROM_PATCH", FTInteger, 3, 0);
    DBFAddField(dbf, "NAME", FTString, 20, 0);
    DBFAddField(dbf, "RESET_RAM", FTInteger, 2, 0);
    const char *names[] = {"Warm Pad", "Caf\xE9 Organ", "\x80uro Bass", "Str\x9Fngs", ""};
    for (int r = 0; r < 5; ++r) {
        DBFWriteIntegerAttribute(dbf, r, 0, 64 + r);
        DBFWriteStringAttribute(dbf, r, 1, names[r]);
        if (r % 2 == 0)
            DBFWriteIntegerAttribute(dbf, r, 2, r);
        else
            DBFWriteNULLAttribute(dbf, r, 2);
    }
    DBFClose(dbf);
    const Bytes table = ReadAll(made);
    fs::remove(made);
    if (table.size() < 40)
        return;
    Write(dir, "table", table);
    Write(dir, "cut-in-a-record", Bytes(table.begin(), table.end() - 30));
    Write(dir, "cut-in-the-header", Bytes(table.begin(), table.begin() + 40));
    Write(dir, "header-only", Bytes(table.begin(), table.begin() + 32));
    auto changed = [&](const std::string &name, size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes t = table;
        for (uint8_t b : bytes)
            if (at < t.size())
                t[at++] = b;
        Write(dir, name, t);
    };
    changed("records-too-many", 4, {0xC0, 0x00, 0x00, 0x00});
    changed("records-huge", 4, {0xFF, 0xFF, 0xFF, 0x7F});
    changed("records-negative", 4, {0xFF, 0xFF, 0xFF, 0xFF});
    changed("records-none", 4, {0x00, 0x00, 0x00, 0x00});
    changed("header-length-short", 8, {0x21, 0x00});
    changed("header-length-long", 8, {0xFF, 0xFF});
    changed("record-length-short", 10, {0x05, 0x00});
    changed("record-length-zero", 10, {0x00, 0x00});
    // Field descriptors start at 32, 32 bytes each; byte 16 is the field's length.
    changed("name-field-wide", 32 + 32 + 16, {0xFF});
    changed("name-field-none", 32 + 32 + 16, {0x00});
    changed("number-field-wide", 32 + 16, {0xF0});
    changed("field-type-unknown", 32 + 32 + 11, {'Z'});
    changed("no-terminator", 32 + 3 * 32, {0x20});
    for (uint8_t page : {0x00, 0x03, 0x57, 0x64, 0xC8, 0xFF})
        changed("code-page-" + std::to_string(page), 29, {page});
}

Bytes AsBytes(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

void TextSeeds(const fs::path &dir) {
    Write(dir, "all", AsBytes(tw::SYSEXstr_DumpRequest_All_64_RAMpatches("0209", 0)));
    Write(dir, "single", AsBytes(tw::SYSEXstr_DumpRequest_singleRAMpatch("020E", 15, 63)));
    Write(dir, "edit", AsBytes(tw::SYSEXstr_DumpRequest_EditBuffer("0209", 2)));
    Write(dir, "param", AsBytes(tw::SYSEXstr_ParameterChange("0209", 0, 331, -5)));
    Write(dir, "blanks", AsBytes("F0 00 00 1b 02 09 00 07 00 f7"));
    Write(dir, "odd", AsBytes("F000001B0209000105F"));
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    SyxSeeds(root / "syxfile");
    ModuleSeeds(root / "module");
    TextSeeds(root / "sysextext");
    ReceiptSeeds(root / "receipt");
    RomTableSeeds(root / "romtable");
    std::printf("fuzz_seeds: %d seeds written to %s\n", written, root.c_str());
    return 0;
}
