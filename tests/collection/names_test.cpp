/*
 * Checks the collection's naming and kind rules: which patch names count as defaults, which name a
 * listed patch shows and where it came from, which kinds the word rules give a name, and how a
 * free tag is normalised. The fixture tests go further. They write dump files, import them through
 * CollectionTest and read the stored patches back, so they cover the whole path from a file on
 * disk to the database. NamesTest::ImportNames gives every dump a file of its own, so a dump
 * without a name can take the file's stem. The last test changes the database file directly after
 * Close, then shows that the kinds come back on the next read.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include "collection/kinds.h"
#include "collection/naming.h"
#include "collectionfixture.h"

namespace {

using namespace twtest;
using tw::NameOrigin;

// IsDefaultPatchName takes blank or whitespace-only names as defaults. It also takes either fixed
// phrase followed by a number of one to three digits, even with spaces around it. A four-digit
// number, a missing number, words after the number or lower case make the name the user's own.
TEST(PatchNames, DefaultNamesAreEmptyOrTheProgramsOwn) {
    struct Case {
        const char *name;
        bool isDefault;
    };
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {"Peavey Spectrum Synth Sound 012", true},
        {"Peavey Spectrum Bass II Sound 7", true},
        {" Peavey Spectrum Synth Sound 063 ", true},
        {"Peavey Spectrum Synth Sound 0123", false},
        {"Peavey Spectrum Synth Sound", false},
        {"Peavey Spectrum Synth Sound 003 Pad  Lead", false},
        {"peavey spectrum synth sound 012", false},
        {"Fat Lead", false},
    };
    // The name is printed in quotes, so a blank case can be told apart from an empty one in a
    // failure message.
    for (const Case &c : cases)
        EXPECT_EQ(tw::IsDefaultPatchName(c.name), c.isDefault) << '"' << c.name << '"';
}

// A dump name that is not a default always wins. Otherwise the file stem is used, but only when
// the dump is alone in its file. A leading default phrase and number are stripped from the stem
// ("...003 Pad  Lead" gives "Pad  Lead", inner spaces kept). A stem that is itself a default, or a
// dump that shares its file, keeps the dump's own text with the Default origin, even when that
// text is empty.
TEST(PatchNames, ADumpWithoutANameAloneInItsFileTakesTheFileName) {
    struct Case {
        const char *dumpName;
        const char *stem;
        bool alone;
        const char *text;
        NameOrigin origin;
    };
    const Case cases[] = {
        {"Fat Lead", "whatever", true, "Fat Lead", NameOrigin::Dump},
        {"", "Warm Pad", true, "Warm Pad", NameOrigin::FileName},
        {"", "Warm Pad", false, "", NameOrigin::Default},
        {"", "Peavey Spectrum Synth Sound 003 Pad  Lead", true, "Pad  Lead", NameOrigin::FileName},
        {"", "Peavey Spectrum Synth Sound 003", true, "Peavey Spectrum Synth Sound 003",
         NameOrigin::Default},
        {"Peavey Spectrum Synth Sound 012", "Horns", true, "Horns", NameOrigin::FileName},
        {"Peavey Spectrum Synth Sound 012", "Horns", false, "Peavey Spectrum Synth Sound 012",
         NameOrigin::Default},
        {"", "", false, "", NameOrigin::Default},
    };
    for (const Case &c : cases) {
        const tw::ListedName listed = tw::ListedPatchName(c.dumpName, c.stem, c.alone);
        EXPECT_EQ(listed.text, c.text) << c.dumpName << " / " << c.stem;
        EXPECT_EQ(listed.origin, c.origin) << c.dumpName << " / " << c.stem;
    }
}

// The rule words match only as whole words, in any case. "Bassoon" and "Padded" give nothing,
// while the dot in "E.Piano" and the hyphen in "Arp-Seq" both split words. A name that meets
// several rules gets each of their kinds.
TEST(Kinds, TheRulesMatchWholeWordsInAnyCase) {
    struct Case {
        const char *name;
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"Fat Bass", {"bass"}},
        {"BASS LEAD", {"bass", "lead"}},
        {"E.Piano 2", {"keys"}},
        {"Bassoon", {}},
        {"Padded", {}},
        {"Arp-Seq Bells", {"bell", "sequence"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tw::KindsFromName(c.name), c.kinds) << c.name;
}

// NormalisedTag trims outer spaces and lowers the case, UTF-8 letters included. It refuses, with
// an empty tag, any inner space or tab, a comma, empty text, bytes that are not UTF-8 and more
// than 40 characters: the 40 digits pass, the 41 fail.
TEST(Tags, ATagIsOneWordInLowerCase) {
    struct Case {
        const char *text;
        const char *tag; // "" when refused
    };
    const Case cases[] = {
        {"Analog", "analog"},
        {"  Live ", "live"},
        {"\xC3\x84RGER", "\xC3\xA4rger"}, // ÄRGER
        {"two words", ""},
        {"a,b", ""},
        {"", ""},
        {"tab\there", ""},
        {"\xFF", ""},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"},
        {"01234567890123456789012345678901234567890", ""},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(tw::Collection::NormalisedTag(c.text, error), c.tag) << c.text;
        // error is set in exactly the refused cases, so every refusal carries a reason.
        EXPECT_EQ(error.empty(), *c.tag != '\0') << c.text << ": " << error;
    }
}

// Adds to CollectionTest a helper that imports the same preset slot once per name.
class NamesTest : public CollectionTest {
  protected:
    // Imports the same sound once per name, each from a file of its own that holds it alone
    // (an empty name then takes the file's name) or beside another patch.
    void ImportNames(const std::vector<std::pair<std::string, bool>> &names) {
        // n gives each file its own directory, so every import is a new file, yet all share the
        // stem "Named In File" that a nameless lone dump takes.
        int n = 0;
        for (const auto &[name, alone] : names) {
            const std::string file = "f" + std::to_string(n++) + "/Named In File.syx";
            // A dump that is not alone is joined by slot 11 named "Other", so the file holds two
            // patches and its name is not used; the tests skip "Other" when reading back.
            if (alone)
                Write(file, MakeDump(kSynth, 3, name));
            else
                Write(file, Concat({MakeDump(kSynth, 3, name), MakeDump(kSynth, 11, "Other")}));
            Import({Path(file)});
        }
    }
};

// Cases cover a user name beating a blank or default one (a default becomes an alias), a repeated
// name not listed twice, and a file-taken name losing to a dump name yet staying as an alias.
TEST_F(NamesTest, TheGivenNameStaysAndTheOthersBecomeAliases) {
    struct Case {
        std::vector<std::pair<std::string, bool>> arriving; // name, alone in its file
        std::string kept;
        std::vector<std::string> aliases;
    };
    const Case cases[] = {
        {{{"", false}, {"Fat Lead", false}}, "Fat Lead", {}},
        {{{"Fat Lead", false}, {"", false}}, "Fat Lead", {}},
        {{{"Peavey Spectrum Synth Sound 012", false}, {"Fat Lead", false}},
         "Fat Lead",
         {"Peavey Spectrum Synth Sound 012"}},
        {{{"Fat Lead", false}, {"Solo Lead", false}, {"Fat Lead", false}},
         "Fat Lead",
         {"Solo Lead"}},
        // A name in a dump wins over a file's name, which wins over a default one.
        {{{"", true}, {"Brassy", false}}, "Brassy", {"Named In File"}},
        {{{"Brassy", false}, {"", true}}, "Brassy", {"Named In File"}},
        {{{"", false}, {"", true}}, "Named In File", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Each case starts from an empty collection: the database and its SQLite write-ahead log
        // and shared-memory files are removed, so nothing of an earlier case remains.
        Close();
        fs::remove(file_);
        fs::remove(fs::path(file_.string() + "-wal"));
        fs::remove(fs::path(file_.string() + "-shm"));
        ImportNames(cases[i].arriving);
        std::vector<tw::CollectionPatch> all = All();
        // The patch under test is the first one not named "Other".
        const auto it =
            std::find_if(all.begin(), all.end(), [](const auto &p) { return p.name != "Other"; });
        ASSERT_NE(it, all.end());
        EXPECT_EQ(it->name, cases[i].kept);
        EXPECT_EQ(it->aliases, cases[i].aliases);
    }
}

TEST_F(NamesTest, TheRulesGiveKindsButNeverChangeWhatTheUserSetOrRemoved) {
    Write("a.syx", MakeDump(kSynth, 3, "Fat Bass"));
    Import({Path("a.syx")});
    const int64_t key = Only().key;
    EXPECT_EQ(Only().kinds, std::vector<std::string>{"bass"});

    // Removing "Bass" with a capital still removes the kind "bass". "pad" is taken as a kind,
    // while "Analog" stays a free tag, stored as "analog".
    ASSERT_TRUE(Db().RemoveTag({key}, "Bass").ok());
    ASSERT_TRUE(Db().AddTag({key}, "pad").ok());
    ASSERT_TRUE(Db().AddTag({key}, "Analog").ok());
    EXPECT_EQ(Only().kinds, std::vector<std::string>{"pad"});
    EXPECT_EQ(Only().tags, std::vector<std::string>{"analog"});

    // Another name makes the rules run again: lead comes, bass stays removed.
    Write("b.syx", MakeDump(kSynth, 3, "Bass Lead Pad"));
    Import({Path("b.syx")});
    EXPECT_EQ(Only().kinds, (std::vector<std::string>{"lead", "pad"}));

    // A free tag removed is simply gone.
    ASSERT_TRUE(Db().RemoveTag({key}, "analog").ok());
    EXPECT_TRUE(Only().tags.empty());
    // A refused tag comes back as a Status whose error explains that a tag is one word.
    const tw::Status bad = Db().AddTag({key}, "two words");
    EXPECT_NE(bad.error.find("one word"), std::string::npos) << bad.error;
}

TEST_F(NamesTest, ChangedRulesAreAppliedAgainWhenTheCollectionIsOpened) {
    Write("a.syx", MakeDump(kSynth, 3, "Fat Bass Lead"));
    Import({Path("a.syx")});
    ASSERT_TRUE(Db().RemoveTag({Only().key}, "lead").ok());
    Close();
    {
        // As if the collection had been made under other rules that gave nothing.
        SQLite::Database raw(file_.string(), SQLite::OPEN_READWRITE);
        // Together, the deleted rows and the changed rules marker stand for a collection made
        // under other rules, as the comment above says.
        raw.exec("DELETE FROM tags WHERE origin = 0");
        raw.exec("UPDATE meta SET value = 'older rules' WHERE key = 'kind rules'");
    }
    // The rules give bass and lead again, but the user's removal of lead was kept, so only bass
    // returns.
    EXPECT_EQ(Only().kinds, std::vector<std::string>{"bass"});
    tw::CollectionFilter bass;
    // The filter text in capitals still finds the one patch.
    bass.text = "BASS";
    EXPECT_EQ(Keys(bass).size(), 1u);
}

} // namespace
