#pragma once
// What the sheet tests share: patch dumps with values spread over each parameter's whole
// range (and past it, as a damaged dump holds them), and a CSV reader after RFC 4180 to read
// the written tables back.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace twtest {

// A dump of the model byte (09 Synth, 0E Bass II): every row a value drawn from its range,
// a third of them 0, every tenth a value byte outside its range; row 9 carries a Mod Source 2
// in its high nibble.
inline std::vector<uint8_t> SheetDump(uint8_t model, const std::string &name, unsigned seed) {
    std::vector<uint8_t> d(tw::DumpSize, 0);
    const uint8_t header[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, 0x00, 0x00, 0x05};
    std::copy(std::begin(header), std::end(header), d.begin());
    std::mt19937 random(seed);
    for (int row = 0; row < tw::ParameterCount; ++row) {
        const tw::TParameterRec &rec = tw::ParameterTable[row];
        int value = std::uniform_int_distribution<int>(rec.Min, rec.Max)(random);
        if (random() % 3 == 0)
            value = 0;
        if (random() % 10 == 0)
            value = std::uniform_int_distribution<int>(-128, 127)(random);
        tw::SetParameterValue(d, row, static_cast<int8_t>(value));
    }
    tw::SetModSource2InDump(d, 16 + static_cast<int>(seed % 16));
    tw::EncodePatchName(d, name);
    d.back() = 0xF7;
    return d;
}

// The records of a CSV text: fields separated by commas, records by CRLF; a quoted field may
// hold commas, line breaks and doubled quotes. A field left open at the end is a fault the
// caller sees as a record that differs.
inline std::vector<std::vector<std::string>> ReadCsv(const std::string &text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            quoted = true;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            record.push_back(field);
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.empty() || !record.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

} // namespace twtest
