#pragma once
// What the bank tests share: patches stored in the collection from files the test writes, and
// their keys.

#include "collectionfixture.h"
#include "files/library.h"
#include "synth/devices.h"

#include <cstdio>

namespace twtest {

class BankTest : public CollectionTest {
  protected:
    // The key of the sound of a dump in the collection; 0 when it is not there.
    int64_t KeyOf(const std::vector<uint8_t> &dump) {
        const auto key = Db().KeyOfId(tw::SoundDigestText(tw::SoundFingerprint(dump)));
        return key.ok() ? key.value : 0;
    }

    // n patches of the model, seeds first .. first + n - 1, named prefix and the seed, stored
    // from one file named after the prefix; their dumps in that order.
    std::vector<std::vector<uint8_t>> Store(int n, const std::string &prefix = "Synth",
                                            uint8_t model = kSynth, int first = 1) {
        std::vector<std::vector<uint8_t>> dumps;
        std::vector<uint8_t> bytes;
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, " %03d", first + i);
            dumps.push_back(MakeDump(model, first + i, prefix + name));
            bytes.insert(bytes.end(), dumps.back().begin(), dumps.back().end());
        }
        Import({Write(prefix + ".syx", bytes)});
        return dumps;
    }

    std::vector<int64_t> KeysOf(const std::vector<std::vector<uint8_t>> &dumps) {
        std::vector<int64_t> keys;
        for (const auto &dump : dumps)
            keys.push_back(KeyOf(dump));
        return keys;
    }

    tw::Bank Load(int64_t id) {
        auto bank = Db().LoadBank(id);
        EXPECT_EQ(bank.error, "");
        return bank.value;
    }

    tw::Bank Module(int device = tw::DeviceSynth) {
        auto bank = Db().ModuleBank(device);
        EXPECT_EQ(bank.error, "");
        return bank.value;
    }

    int64_t Create(const std::string &name, const std::vector<int64_t> &slots = {},
                   int device = tw::DeviceSynth) {
        auto id = Db().CreateBank(name, device, slots);
        EXPECT_EQ(id.error, "");
        return id.value;
    }
};

} // namespace twtest
