/*
 * Guesses kinds from a patch name by splitting it into case-folded words and checking each rule's
 * word list. It also hashes the rule table so guesses made under other rules can be redone. Kinds
 * come out in table order, each at most once.
 */
#include "collection/kinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "files/library.h"

namespace tw {

namespace {

struct KindRule {
    std::string_view kind;
    std::vector<std::string_view> words;
};

// The one table of the rules: the words of patch names that file a sound under a kind.
const std::vector<KindRule> &KindRules() {
    // Rules stand in the same order as kKinds, which is the order KindsFromName returns. Editing
    // any kind or word changes KindRulesSignature.
    static const std::vector<KindRule> rules = {
        {"bass", {"bass", "basses", "bassline", "sub", "subbass", "synbass", "slap"}},
        {"lead", {"lead", "leads", "solo"}},
        {"pad", {"pad", "pads", "choir", "atmosphere", "atmo", "ambient", "drone"}},
        {"brass",
         {"brass", "horn", "horns", "trumpet", "trumpets", "trombone", "tuba", "sax", "fanfare"}},
        {"strings",
         {"string", "strings", "violin", "violins", "viola", "cello", "ensemble", "orchestra",
          "pizz", "pizzicato"}},
        {"keys",
         {"keys", "piano", "pianos", "epiano", "ep", "rhodes", "wurli", "clav", "clavinet",
          "harpsichord"}},
        {"organ", {"organ", "organs", "hammond", "drawbar", "church"}},
        {"bell",
         {"bell", "bells", "chime", "chimes", "glock", "glockenspiel", "celesta", "vibes",
          "vibraphone"}},
        {"percussion",
         {"perc", "percussion", "drum", "drums", "kick", "snare", "tom", "toms", "hihat", "cymbal",
          "clap", "marimba", "xylophone", "conga", "timpani"}},
        {"fx",
         {"fx", "sfx", "effect", "effects", "noise", "wind", "zap", "laser", "siren", "sweep",
          "riser"}},
        {"sequence",
         {"seq", "sequence", "sequencer", "arp", "arpeggio", "arpeggiator", "ostinato"}},
    };
    return rules;
}

bool IsWordByte(unsigned char c) {
    // Only lowercase ASCII letters pass, so this relies on WordsOf folding case first. Bytes from
    // 0x80 up count as word bytes, which keeps multibyte characters inside their words.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
}

std::vector<std::string> WordsOf(std::string_view name) {
    const std::string folded = FoldCase(name);
    std::vector<std::string> words;
    std::string word;
    // Any other byte ends the current word, and runs of separators make no empty words. For
    // example, "E.Piano" yields "e" and "piano".
    for (const char c : folded) {
        if (IsWordByte(static_cast<unsigned char>(c))) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

} // namespace

bool IsKind(std::string_view tag) {
    return std::find(kKinds.begin(), kKinds.end(), tag) != kKinds.end();
}

std::vector<std::string> KindsFromName(std::string_view name) {
    const std::vector<std::string> words = WordsOf(name);
    std::vector<std::string> kinds;
    // The break after the first matching word makes each rule add its kind once, even when several
    // of its words appear.
    for (const KindRule &rule : KindRules())
        for (const std::string &word : words)
            if (std::find(rule.words.begin(), rule.words.end(), word) != rule.words.end()) {
                kinds.emplace_back(rule.kind);
                break;
            }
    return kinds;
}

std::string KindRulesSignature() {
    // FNV-1a over the table, kinds and words each ended by a byte no word holds.
    uint64_t hash = 0xCBF29CE484222325ull;
    // Each string is followed by an end byte, so "ab" then "c" hashes differently from "a" then
    // "bc", and a word moved to another kind changes the hash.
    const auto add = [&hash](std::string_view text, char end) {
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001B3ull;
        }
        hash ^= static_cast<unsigned char>(end);
        hash *= 0x100000001B3ull;
    };
    for (const KindRule &rule : KindRules()) {
        add(rule.kind, ':');
        for (std::string_view word : rule.words)
            add(word, ',');
    }
    char text[24];
    // Prints 16 zero-padded hex digits; the 24-byte buffer holds them and the terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace tw
