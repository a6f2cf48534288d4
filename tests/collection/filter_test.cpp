/*
 * Tests searching, filtering, sorting and ID lookup in a collection, and the distance between
 * sounds. FilterTest imports sounds from four files in two imports. The Synth dump with seed 1
 * comes twice, as Fat Lead and as Solo Screamer, so it is one record carrying an alias. key_ maps
 * each shown name to its key for the tests that mark patches. The fixture's Names and All run Find
 * and then Patches, so the order checked is the filter's order. The other tests build dumps whose
 * fingerprints share a prefix, whose names come from their file, or whose parameters differ by
 * known amounts.
 */
#include <cmath>
#include <map>

#include "collection/similarity.h"
#include "collectionfixture.h"
#include "files/library.h"
#include "synth/devices.h"

namespace {

using namespace twtest;

class FilterTest : public CollectionTest {
  protected:
    // Five sounds: three Synth, two Bass II; one of them came under two names.
    void SetUp() override {
        // Fat Lead here and Solo Screamer in c.syx are both seed 1 on the Synth, so they are the
        // same sound.
        Write("a.syx",
              Concat({MakeDump(kSynth, 1, "Fat Lead"), MakeDump(kSynth, 2, "Caf\xC3\xA9 Pad"),
                      MakeDump(kSynth, 5, "Glass Bells")}));
        Write("b.syx", Concat({MakeDump(kBass, 1, "Sub Bass"), MakeDump(kBass, 2, "Pluck")}));
        Write("c.syx", Concat({MakeDump(kSynth, 1, "Solo Screamer")}));
        Write("d.syx", MakeDump(kBass, 9, "x"));
        Import({Path("a.syx"), Path("b.syx")});
        Import({Path("c.syx"), Path("d.syx")});
        // The default filter leaves hidden patches out; none is hidden yet, so key_ receives every
        // stored name.
        for (const tw::CollectionPatch &p : All(AllShown()))
            key_[p.name] = p.key;
    }
    static tw::CollectionFilter AllShown() { return {}; }

    std::map<std::string, int64_t> key_;
};

TEST_F(FilterTest, TextIsFoundInNameAliasCommentAndTagsInAnyCase) {
    ASSERT_TRUE(Db().SetComment({key_["Pluck"]}, "from the Berlin session").ok());
    ASSERT_TRUE(Db().AddTag({key_["Sub Bass"]}, "Dark").ok());
    struct Case {
        const char *text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"LEAD", {"Fat Lead"}},
        {"screamer", {"Fat Lead"}}, // an alias
        {"berlin", {"Pluck"}},
        {"dark", {"Sub Bass"}},
        {"bass", {"Sub Bass"}},               // name and kind
        {"CAF\xC3\x89", {"Caf\xC3\xA9 Pad"}}, // É
        {"pad", {"Caf\xC3\xA9 Pad"}},
        {"%", {}},
        {"' OR 1=1 --", {}},
        {"", {"Caf\xC3\xA9 Pad", "Fat Lead", "Glass Bells", "Pluck", "Sub Bass", "x"}},
    };
    // A fresh filter for each case, so nothing is left over from the case before.
    for (const Case &c : cases) {
        tw::CollectionFilter filter;
        filter.text = c.text;
        EXPECT_EQ(Names(filter), c.names) << c.text;
    }
}

TEST_F(FilterTest, DeviceKindFavouriteHiddenAndOtherNames) {
    // Marking Glass Bells and then unmarking it leaves Pluck as the only favourite.
    ASSERT_TRUE(Db().SetFavourite({key_["Pluck"], key_["Glass Bells"]}, true).ok());
    ASSERT_TRUE(Db().SetFavourite({key_["Glass Bells"]}, false).ok());
    ASSERT_TRUE(Db().SetHidden({key_["x"]}, true).ok());
    ASSERT_TRUE(Db().SetReviewed({key_["Fat Lead"]}, true).ok());

    tw::CollectionFilter bass;
    bass.device = tw::DeviceBass2;
    // x is a Bass II patch but hidden, so the default filter leaves it out.
    EXPECT_EQ(Names(bass), (std::vector<std::string>{"Pluck", "Sub Bass"}));
    // HiddenFilter::All keeps hidden and shown patches; OnlyHidden keeps only the hidden ones.
    bass.hidden = tw::HiddenFilter::All;
    EXPECT_EQ(Names(bass), (std::vector<std::string>{"Pluck", "Sub Bass", "x"}));
    bass.hidden = tw::HiddenFilter::OnlyHidden;
    EXPECT_EQ(Names(bass), (std::vector<std::string>{"x"}));

    tw::CollectionFilter favourite;
    favourite.favouriteOnly = true;
    EXPECT_EQ(Names(favourite), (std::vector<std::string>{"Pluck"}));

    tw::CollectionFilter bell;
    bell.kind = "bell";
    EXPECT_EQ(Names(bell), (std::vector<std::string>{"Glass Bells"}));
    // "bells" is not a kind the filter accepts, and Find reports an error instead of returning an
    // empty list.
    bell.kind = "bells";
    EXPECT_NE(Db().Find(bell).error, "");

    tw::CollectionFilter otherNames;
    // Keeps only patches seen under more than one name; Fat Lead is shown with Solo Screamer as
    // its alias and the marks it was given.
    otherNames.otherNamesOnly = true;
    const std::vector<tw::CollectionPatch> same = All(otherNames);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].name, "Fat Lead");
    EXPECT_EQ(same[0].aliases, std::vector<std::string>{"Solo Screamer"});
    EXPECT_TRUE(same[0].reviewed);
    EXPECT_FALSE(same[0].favourite);
}

TEST_F(FilterTest, SortedByNameDeviceOrDateAddedEitherWay) {
    tw::CollectionFilter filter;
    filter.sort = tw::CollectionSort::Device;
    // Synth patches come before Bass II ones, and each device's patches are in name order.
    EXPECT_EQ(Names(filter), (std::vector<std::string>{"Caf\xC3\xA9 Pad", "Fat Lead", "Glass Bells",
                                                       "Pluck", "Sub Bass", "x"}));
    filter.descending = true;
    // Descending reverses the whole order, including the names within each device.
    EXPECT_EQ(Names(filter), (std::vector<std::string>{"x", "Sub Bass", "Pluck", "Glass Bells",
                                                       "Fat Lead", "Caf\xC3\xA9 Pad"}));
    // One import, one date: the order of the rows they were stored in.
    filter.sort = tw::CollectionSort::Added;
    filter.descending = false;
    // a.syx's three dumps, then b.syx's two, then d.syx; c.syx adds no row because its sound is
    // Fat Lead's.
    EXPECT_EQ(Names(filter), (std::vector<std::string>{"Fat Lead", "Caf\xC3\xA9 Pad", "Glass Bells",
                                                       "Sub Bass", "Pluck", "x"}));
}

TEST_F(FilterTest, TheListFollowsWhatAnotherConnectionStores) {
    EXPECT_EQ(Names().front(), "Caf\xC3\xA9 Pad");
    // The window's list and an import in a second thread each have their own connection.
    tw::CollectionOpen second = tw::Collection::Open(file_);
    ASSERT_NE(second.collection, nullptr);
    Write("e.syx", MakeDump(kSynth, 30, "Arp One"));
    ASSERT_EQ(second.collection->Import({Path("e.syx")}).patchesAdded, 1u);
    // Arp One sorts before Café Pad, so it heads the list only if the fixture's connection sees
    // what the other one committed.
    EXPECT_EQ(Names().front(), "Arp One");
    // And what it stores itself.
    Write("f.syx", MakeDump(kSynth, 31, "Above All"));
    Import({Path("f.syx")});
    EXPECT_EQ(Names().front(), "Above All");
    // The sounds from SetUp plus the two imported here.
    EXPECT_EQ(Names().size(), 8u);
}

TEST_F(FilterTest, AnIdIsAnyUniquePrefixOfSixOrMoreHexDigits) {
    // In name order Fat Lead comes second, after Café Pad.
    const tw::CollectionPatch lead = All()[1];
    ASSERT_EQ(lead.name, "Fat Lead");
    std::string upper = lead.Id();
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Each of these must find Fat Lead: the shown Id, the whole fingerprint, the first six digits,
    // and the Id in upper case.
    for (const std::string &id : {lead.Id(), lead.fingerprint, lead.Id().substr(0, 6), upper}) {
        const auto found = Db().KeyOfId(id);
        EXPECT_EQ(found.error, "") << id;
        EXPECT_EQ(found.value, lead.key) << id;
    }
    // Each of these is refused as no patch ID: five digits, letters that are not hex, one digit
    // more than the fingerprint, and symbols.
    for (const std::string &id : {lead.Id().substr(0, 5), std::string("zzzzzz"),
                                  lead.fingerprint + "0", std::string("%%%%%%")})
        EXPECT_NE(Db().KeyOfId(id).error.find("no patch ID"), std::string::npos) << id;
    std::string other = lead.Id();
    // Changing the first digit keeps the text a well-formed ID but names no stored patch, which
    // gives a different message.
    other[0] = other[0] == '0' ? '1' : '0';
    EXPECT_NE(Db().KeyOfId(other).error.find("no patch with the ID"), std::string::npos);
}

TEST_F(CollectionTest, APrefixSharedByTwoSoundsIsRefusedUntilItIsLongEnough) {
    // Two of a few thousand sounds share the first six digits of their fingerprints.
    std::map<std::string, int> bySix;
    std::pair<int, int> pair{-1, -1};
    // Rows 40, 41 and 42 take three base-100 digits of the seed, so every seed below 200000 gives
    // a distinct sound; the loop stops at the first seed whose six-digit prefix is already taken.
    for (int seed = 1; pair.first < 0 && seed < 200000; ++seed) {
        auto dump = MakeDump(kSynth, 1);
        tw::SetParameterValue(dump, 40, static_cast<int8_t>(seed % 100));
        tw::SetParameterValue(dump, 41, static_cast<int8_t>(seed / 100 % 100));
        tw::SetParameterValue(dump, 42, static_cast<int8_t>(seed / 10000 % 100));
        const std::string six = tw::SoundDigestText(tw::SoundFingerprint(dump)).substr(0, 6);
        const auto [it, fresh] = bySix.emplace(six, seed);
        if (!fresh)
            pair = {it->second, seed};
    }
    ASSERT_GE(pair.first, 0);
    std::vector<uint8_t> bytes;
    // The pair is rebuilt with names; their prefixes are checked again after the import.
    for (const int seed : {pair.first, pair.second}) {
        auto dump = MakeDump(kSynth, 1, "Twin " + std::to_string(seed));
        tw::SetParameterValue(dump, 40, static_cast<int8_t>(seed % 100));
        tw::SetParameterValue(dump, 41, static_cast<int8_t>(seed / 100 % 100));
        tw::SetParameterValue(dump, 42, static_cast<int8_t>(seed / 10000 % 100));
        bytes.insert(bytes.end(), dump.begin(), dump.end());
    }
    Write("twins.syx", bytes);
    Import({Path("twins.syx")});
    const std::vector<tw::CollectionPatch> twins = All();
    ASSERT_EQ(twins.size(), 2u);
    const std::string six = twins[0].Id().substr(0, 6);
    ASSERT_EQ(twins[1].Id().substr(0, 6), six);
    // Six shared digits name both patches and are refused, while each full Id still finds its own
    // key.
    EXPECT_NE(Db().KeyOfId(six).error.find("more than one patch"), std::string::npos);
    for (const tw::CollectionPatch &twin : twins)
        EXPECT_EQ(Db().KeyOfId(twin.Id()).value, twin.key);
}

TEST_F(CollectionTest, TheDumpCarriesTheNameShown) {
    // Alone in a file, a dump without a name is shown under the file's name; beside another
    // it keeps its own (empty) name.
    const auto unnamed = MakeDump(kSynth, 21);
    const auto alsoUnnamed = MakeDump(kSynth, 22);
    Write("Given In File.syx", unnamed);
    Write("bank.syx", Concat({alsoUnnamed, MakeDump(kSynth, 23, "Third")}));
    Import({Path("Given In File.syx"), Path("bank.syx")});
    std::map<std::string, int64_t> key;
    for (const tw::CollectionPatch &p : All())
        key[p.name] = p.key;
    ASSERT_EQ(key.size(), 3u);

    // The file-named patch's stored dump has the file's name written into its name area; the
    // unnamed one in the bank comes back exactly as it was read.
    auto expected = unnamed;
    tw::EncodePatchName(expected, "Given In File");
    EXPECT_EQ(Db().Dump(key["Given In File"]).value, expected);
    EXPECT_EQ(Db().Dump(key[""]).value, alsoUnnamed);
    // A key that no patch has gives an error.
    EXPECT_NE(Db().Dump(999999).error, "");
}

TEST(Similarity, TheDistanceScalesEachParameterByItsRange) {
    const auto base = MakeDump(kSynth, 1);
    const auto a = tw::SoundParameters(base, tw::DeviceSynth);
    ASSERT_EQ(a.size(), tw::SoundParameterCount());
    EXPECT_EQ(tw::SquaredSoundDistance(a.data(), a.data(), tw::DeviceSynth), 0.0);
    // The squared distance is an average over the n sound parameters of each difference scaled to
    // its range, so a move across a whole range in one row weighs 1/n.
    const double n = static_cast<double>(tw::SoundParameterCount());

    // Row 40 (range -99..99) from one end to the other, then row 2 (0..15) the same: each
    // weighs 1/n whatever its range.
    for (const int row : {40, 2}) {
        SCOPED_TRACE(row);
        const auto &rec = tw::ParameterTable[static_cast<size_t>(row)];
        auto low = base, high = base;
        tw::SetParameterValue(low, row, static_cast<int8_t>(rec.Min));
        tw::SetParameterValue(high, row, static_cast<int8_t>(rec.Max));
        const auto l = tw::SoundParameters(low, tw::DeviceSynth);
        const auto h = tw::SoundParameters(high, tw::DeviceSynth);
        EXPECT_NEAR(tw::SquaredSoundDistance(l.data(), h.data(), tw::DeviceSynth), 1.0 / n, 1e-12);
        // Half the range: a quarter of it.
        auto middle = base;
        tw::SetParameterValue(middle, row, static_cast<int8_t>(rec.Min + (rec.Max - rec.Min) / 2));
        const auto m = tw::SoundParameters(middle, tw::DeviceSynth);
        // The same integer halving as the middle value: for 0..15, 15/2 is 7, so the term is
        // (7/15)² over n; for -99..99 it is exactly a half, so a quarter over n.
        const double half = ((rec.Max - rec.Min) / 2) / static_cast<double>(rec.Max - rec.Min);
        EXPECT_NEAR(tw::SquaredSoundDistance(l.data(), m.data(), tw::DeviceSynth), half * half / n,
                    1e-12);
    }
}

TEST_F(CollectionTest, SimilarSoundsAreTheNearestOfTheSameDeviceNearestFirst) {
    const auto base = MakeDump(kSynth, 1, "Base");
    // Variant k moves k parameters; the Bass II one and the hidden one are left out however
    // near they are.
    std::vector<int> rows; // rows of -99..99
    // Takes the first five rows whose range starts at -99 and are not reserved.
    for (int row = 0; row < tw::ParameterCount && rows.size() < 5; ++row)
        if (tw::ParameterTable[static_cast<size_t>(row)].Min == -99 && !tw::IsReservedRow(row))
            rows.push_back(row);
    ASSERT_EQ(rows.size(), 5u);
    std::vector<uint8_t> bytes = base;
    for (size_t k = 1; k <= rows.size(); ++k) {
        auto variant = base;
        for (size_t i = 0; i < k; ++i)
            tw::SetParameterValue(
                variant, rows[i],
                static_cast<int8_t>(tw::ParameterValue(base, rows[i]) > 0 ? -20 : 20));
        tw::EncodePatchName(variant, "Variant " + std::to_string(k));
        bytes.insert(bytes.end(), variant.begin(), variant.end());
    }
    auto hidden = base;
    // Hidden differs from Base in one row only; it is hidden after the import, so Similar has to
    // leave it out.
    tw::SetParameterValue(hidden, 60, 0);
    tw::EncodePatchName(hidden, "Hidden");
    bytes.insert(bytes.end(), hidden.begin(), hidden.end());
    Write("synth.syx", bytes);
    Write("bass.syx", MakeDump(kBass, 1, "Bass twin"));
    Import({Path("synth.syx"), Path("bass.syx")});

    std::map<std::string, int64_t> key;
    tw::CollectionFilter all;
    all.hidden = tw::HiddenFilter::All;
    for (const tw::CollectionPatch &p : All(all))
        key[p.name] = p.key;
    ASSERT_TRUE(Db().SetHidden({key["Hidden"]}, true).ok());

    // The three nearest must be Variants 1 to 3 in that order, with strictly growing distances
    // between 0 and 1.
    const auto similar = Db().Similar(key["Base"], 3);
    ASSERT_EQ(similar.error, "");
    std::vector<int64_t> keys;
    for (const tw::SimilarPatch &s : similar.value)
        keys.push_back(s.key);
    EXPECT_EQ(keys, (std::vector<int64_t>{key["Variant 1"], key["Variant 2"], key["Variant 3"]}));
    for (size_t i = 1; i < similar.value.size(); ++i)
        EXPECT_LT(similar.value[i - 1].distance, similar.value[i].distance);
    EXPECT_GT(similar.value[0].distance, 0.0);
    EXPECT_LT(similar.value[0].distance, 1.0);

    EXPECT_EQ(Db().Similar(key["Base"]).value.size(), 5u); // 20 asked, five Synth patches shown
    // Bass twin is the only Bass II patch, so there is no other patch of its device to list.
    EXPECT_TRUE(Db().Similar(key["Bass twin"]).value.empty());
    EXPECT_NE(Db().Similar(999999).error, "");

    // A dump, as the editor holds it: its own sound (on another channel, under another name)
    // is left out; a sound the collection does not hold has every patch of its device nearby.
    auto shown = base;
    // Byte 6 is the channel byte MakeDump writes in the header, so the sound is still Base's and
    // SimilarTo leaves Base out and gives the same three patches.
    shown[6] = 5;
    tw::EncodePatchName(shown, "In the editor");
    const auto nearShown = Db().SimilarTo(shown, 3);
    ASSERT_EQ(nearShown.error, "");
    ASSERT_EQ(nearShown.value.size(), similar.value.size());
    for (size_t i = 0; i < similar.value.size(); ++i)
        EXPECT_EQ(nearShown.value[i].key, similar.value[i].key) << i;
    // Halving one row gives a sound the collection does not hold: all six shown Synth patches are
    // returned, Base nearest.
    auto edited = base;
    tw::SetParameterValue(edited, rows[0],
                          static_cast<int8_t>(tw::ParameterValue(base, rows[0]) / 2));
    const auto nearEdited = Db().SimilarTo(edited);
    ASSERT_EQ(nearEdited.error, "");
    EXPECT_EQ(nearEdited.value.size(), 6u);
    EXPECT_EQ(nearEdited.value.front().key, key["Base"]);
    // A hundred zero bytes are not a dump, so SimilarTo reports an error.
    EXPECT_NE(Db().SimilarTo(std::vector<uint8_t>(100, 0)).error, "");
}

} // namespace
