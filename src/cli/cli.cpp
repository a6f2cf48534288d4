/*
 * Turns the command-line arguments into one call of a subcommand handler and returns that
 * handler's exit status. A static table pairs each command name with its handler function, a
 * one-line summary for the general help, and its full help text. RunCli handles three cases before
 * the table lookup: no arguments, a request for general or per-command help, and --version.
 * Otherwise it finds the command by exact name and prints that command's help if the remaining
 * arguments ask for it before any "--". If they do not, it calls the handler with an Env built
 * from the output streams and the context. Exceptions escaping a handler become one line on the
 * error stream and the error status. Per-command help is the table text plus shared option blocks,
 * chosen by command name in PrintCommandHelp.
 */
#include "cli/cli.h"

#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "synth/devices.h"

namespace tw::cli {

namespace {

// One row of the dispatch table. The name is compared exactly, case and all, with the first
// argument. The handler gets everything after that argument, and its int result becomes the
// program's exit status as is.
struct Command {
    const char *name;
    // The handler receives only the arguments that follow the command name, never the name itself,
    // plus the Env that RunCli builds around the output streams and the context.
    int (*run)(const std::vector<std::string> &, Env &);
    // The summary is printed after the padded name in the general help's command list, so it
    // should stay short and on one line.
    const char *summary;
    // The help is printed verbatim and then followed by the shared device and MIDI option blocks
    // that PrintCommandHelp picks. So a help text here does not repeat those options itself.
    const char *help;
};

// This is the shared --device option text. PrintCommandHelp appends it to send and to every
// command not named in its exclusion list.
constexpr const char *kDeviceHelp =
    "  --device synth|bass2  the module the file must be for (default: the one the first\n"
    "                        dump's family bytes name)\n";

// This is the shared MIDI option text (channel, MIDI system, virtual module). It is appended only
// for fetch, selftest, send and bank.
constexpr const char *kMidiHelp =
    "  --channel N           the module's MIDI channel, 1-16 (default 1)\n"
    "  --midi-api NAME       the MIDI system (alsa, jack, ...; default: RtMidi's choice)\n"
    "  --virtual-module      talk to a virtual module of that device and channel inside\n"
    "                        this program instead (to try the commands without one)\n";

// The row order is the order of the general help's command list. FindCommand returns the first row
// whose name matches, so a repeated name would hide the later row. A new command needs a row here,
// and a check of the name tests in PrintCommandHelp, since the option blocks are chosen there by
// name rather than by a table field.
const Command kCommands[] = {
    {"info", RunInfo, "what each file holds",
     "Usage: tonewright-cli info FILE... [--json] [--device synth|bass2]\n"
     "Lists the dumps of each .syx file: offset, family bytes and device, MIDI channel\n"
     "(1-16 here, 0-15 in JSON), patch number (byte 8), patch name and the header check\n"
     "(its code in JSON, 0 when accepted), and the bytes after the last whole dump.\n"
     "The header is checked against --device, or else against the device the dump's own\n"
     "family bytes name.\n"
     "  --json                one JSON array, one object per file\n"},
    {"params", RunParams, "every parameter of a single-patch file",
     "Usage: tonewright-cli params FILE [--json] [--device synth|bass2]\n"
     "Lists the 274 parameters of a single-patch file (row, name, decoded value, the value\n"
     "label the editor shows, description), then the 14 Mod Source 2 parameters; a dump\n"
     "carries only the first of those (in row 9), the others show no value.\n"
     "  --json                one JSON object\n"},
    {"diff", RunDiff, "the parameters (and name) that differ",
     "Usage: tonewright-cli diff FILE_A FILE_B [--json] [--device synth|bass2]\n"
     "Shows the name and the parameters that differ between two single-patch files of the\n"
     "same device. Exit status 0 when nothing differs, 1 when something does.\n"
     "  --json                one JSON object\n"},
    {"rename", RunRename, "write a patch name into a single-patch file",
     "Usage: tonewright-cli rename FILE NAME [--out FILE] [--device synth|bass2]\n"
     "Writes NAME into the name area of the dump (at most 39 bytes of UTF-8; a longer name\n"
     "is cut at a character boundary) and saves the file in place, or as --out FILE.\n"
     "A NAME that begins with \"--\" goes after \"--\": rename FILE -- \"--name--\".\n"},
    {"mutate", RunMutate, "a variation of a single-patch file",
     "Usage: tonewright-cli mutate FILE --amount N [--seed S] --out FILE [--device ...]\n"
     "Moves every parameter of the patch, reserved rows aside, by a random step of at most\n"
     "N % (1-100) of its range, within its limits on the device (the Bass II's waveshapes\n"
     "stop at 77), and writes the patch as --out FILE (the name is kept). Steps are whole:\n"
     "at a small N a parameter with a small range stays where it is.\n"
     "The seed is printed; the same seed, amount and patch give the same mutation.\n"
     "  --amount N            at most N % of each parameter's range\n"
     "  --seed S              the random seed, 0-4294967295 (default: a new one)\n"},
    {"blend", RunBlend, "a patch between two single-patch files",
     "Usage: tonewright-cli blend A B --amount X --out FILE [--keep-tuning-and-volume]\n"
     "                            [--device synth|bass2]\n"
     "Writes the sound X of the way from A to B (0 gives A's sound, 1 B's) as --out FILE, with\n"
     "the name, header and channel byte of A, as the morph pad blends: each numeric parameter\n"
     "the weighted mean of the two, rounded; each parameter with named values that are no\n"
     "amounts (wave, modulation source, filter type, LFO shape, program type, switches,\n"
     "legato) from the heavier of the two, A's at 0.5. Reserved rows stay A's.\n"
     "  --amount X            0 to 1, such as 0.3\n"
     "  --keep-tuning-and-volume\n"
     "                        the coarse and fine tuning of each oscillator, each DCA level\n"
     "                        and the two patch volumes stay A's\n"},
    {"climb", RunClimb, "one generation of hill-climbing candidates",
     "Usage: tonewright-cli climb A [B [C]] --amount N [--count N] [--seed S] --out DIR\n"
     "                            [--keep-tuning-and-volume] [--device synth|bass2]\n"
     "Breeds one generation as the editor's Hill climb page does and writes it into DIR as\n"
     "\"Candidate 1.syx\" ... (files of those names are replaced), with the name, header and\n"
     "channel byte of A. From A alone: mutations of A, as the first generation from the patch\n"
     "in the editor. From two or three files, the picks best first: one mutation of the best\n"
     "per four candidates, then crossings of each pair (each parameter nearer the better of\n"
     "the two) and moves beyond the better of a pair, away from the other, in turn.\n"
     "Every value stays within its parameter's range on the device. The seed is printed;\n"
     "the same files, amount, count and seed give the same candidates.\n"
     "  --amount N            1-100: the mutations move each parameter by at most N % of its\n"
     "                        range; a move beyond goes on by up to N % of the distance\n"
     "  --count N             how many candidates, 1-64 (default 8)\n"
     "  --seed S              the random seed, 0-4294967295 (default: a new one)\n"
     "  --keep-tuning-and-volume\n"
     "                        the coarse and fine tuning of each oscillator, each DCA level\n"
     "                        and the two patch volumes stay A's\n"},
    {"split", RunSplit, "one single-patch file per dump",
     "Usage: tonewright-cli split FILE [--out DIR]\n"
     "Writes each whole dump of FILE, unchanged, as \"BASE NN.syx\" (BASE the file's name\n"
     "without extension, NN its index from 00) into DIR, or without --out into a new\n"
     "subfolder \"YYYY-MM-DD BASE\" of the current folder, as the editor's split does.\n"
     "Bytes after the last whole dump are left out.\n"},
    {"join", RunJoin, "one bank file from single-patch files",
     "Usage: tonewright-cli join FILE... --out FILE [--device synth|bass2]\n"
     "Writes the single-patch files one after the other into one bank file, unchanged.\n"
     "All must be dumps for the same device.\n"},
    {"to-mid", RunToMid, "Standard MIDI File export",
     "Usage: tonewright-cli to-mid FILE... --out FILE.mid [--per-patch] [--device ...]\n"
     "Writes the dumps of the files, in the order given, as the editor's MIDI file export\n"
     "does: format 0, one SysEx event per dump 20 ticks apart. \".mid\" is added when\n"
     "missing.\n"
     "  --per-patch           one file per dump, \"FILE NN.mid\" (NN its place from 00)\n"},
    {"library", RunLibrary, "every patch in the .syx files under a folder",
     "Usage: tonewright-cli library DIR [--json] [--find TEXT] [--duplicates]\n"
     "Reads every file under DIR, and under its subfolders, whose name ends in .syx, and lists\n"
     "one line per patch, the fields separated by tabs: file (relative to DIR), index of the\n"
     "dump in the file, patch number (byte 8), device, name. A file that holds no dump of the\n"
     "Synth or the Bass II, or some faulty ones, and a folder that cannot be read get a line\n"
     "\"PATH<tab>error: REASON\". Two patches are duplicates when their sound is the same:\n"
     "bytes 9 to 588, the device and the name, whatever their channel and patch number.\n"
     "Exit status 0 unless DIR itself cannot be read (2).\n"
     "  --json                one JSON object: folder, files (path, device, error, patches:\n"
     "                        index, patch, name, sound), duplicates (groups of path, index)\n"
     "  --find TEXT           only patches whose name holds TEXT, in any case\n"
     "  --duplicates          only patches of which there are two or more, group by group\n"
     "                        (a blank line between groups)\n"},
    {"collection", RunCollection, "every patch kept once, with names, tags and favourites",
     "Usage: tonewright-cli collection SUBCOMMAND ... [--collection FILE]\n"
     "The collection keeps every patch once per sound (its family bytes 4-5 and bytes 9-588;\n"
     "not the channel, the patch number or the name), with every name it came under (the\n"
     "name in a dump wins over a file's name, which wins over an empty or default one such\n"
     "as \"Peavey Spectrum Synth Sound 012\"; the others are its aliases), every file and\n"
     "index it was seen at, its favourite mark and its tags. Tags are words; the kinds\n"
     "bass, lead, pad, brass, strings, keys, organ, bell, percussion, fx and sequence are\n"
     "also given by the words of its names, unless the user tagged or untagged that kind.\n"
     "A patch's ID is the first 12 hex digits of the fingerprint of its sound; any 6 or\n"
     "more of its first digits that no other patch begins with do as well.\n"
     "\n"
     "  import PATH...        stores the patches of the files, and of the .syx files under\n"
     "                        the folders, one file at a time: an import stopped at any point\n"
     "                        keeps the files before it, and the next one skips the files\n"
     "                        it stored that have not changed since. Lists each bad file\n"
     "                        once, \"PATH<tab>error: REASON\", then one line of counts.\n"
     "                        Exit status 3 when the database failed part way\n"
     "  list [--find TEXT] [--kind K] [--device synth|bass2] [--favourite] [--hidden]\n"
     "       [--json]         one line per patch, in name order: ID, device, name, kinds and\n"
     "                        tags, marks (favourite, hidden, reviewed), tab-separated.\n"
     "                        --find looks in the name, the aliases, the comment and the\n"
     "                        tags, in any case; hidden patches only with --hidden\n"
     "  tag ID TAG...         adds the tags (one word each, kept in lower case)\n"
     "  untag ID TAG...       removes them; a kind removed is never given back by the names\n"
     "  favourite ID [--off]  marks the patch as a favourite, or no longer\n"
     "  export ID... --out DIR\n"
     "                        writes each patch as \"NAME.syx\" into DIR, carrying the\n"
     "                        name shown (\"NAME 2.syx\" where another file has the name)\n"
     "  similar ID [--count N] [--json]\n"
     "                        the N (default 20) patches of the same device nearest to it:\n"
     "                        ID, device, name and the distance, 0 for the same parameter\n"
     "                        values to 1 for every parameter at the other end of its range\n"
     "\n"
     "  --collection FILE     the collection's database (default: collection.sqlite in the\n"
     "                        program's data folder, $XDG_DATA_HOME/Tonewright/Tonewright or\n"
     "                        ~/.local/share/Tonewright/Tonewright, as the window uses it);\n"
     "                        import makes it, the others need it. A file that is not a\n"
     "                        collection, is in use by another program or was made by a\n"
     "                        newer version is refused and left as it is\n"},
    {"sheet", RunSheet, "a patch sheet: every parameter as PDF, HTML, CSV or Markdown",
     "Usage: tonewright-cli sheet FILE [--index N] [--compare OTHER] --format pdf|html|csv|md\n"
     "                            --out FILE [--paper a4|letter] [--device synth|bass2]\n"
     "Writes a sheet of one patch: its name, device, source and the date on top, then every\n"
     "parameter by page and section as the editor's pages group them, with the value and\n"
     "the value text the editor shows (\"Osc 1 waveshape  5  Saw\"); parameters at\n"
     "the value a control has before any patch is loaded (0, or Off) are drawn lighter\n"
     "(in italics in Markdown). PDF takes one or two pages; CSV has one line per parameter:\n"
     "page, section, number, name, value, value text (UTF-8, RFC 4180).\n"
     "  --index N             the patch of a file of several (dump N, from 0)\n"
     "  --compare OTHER       a sheet of two patches of the same device: only the\n"
     "                        parameters whose values differ, side by side; the patch of\n"
     "                        OTHER at the same index, or its only one\n"
     "  --paper a4|letter     the PDF's paper (default a4)\n"},
    {"bank-list", RunBankList, "the presets of a bank with names and kinds",
     "Usage: tonewright-cli bank-list FILE --format pdf|html|csv|md --out FILE\n"
     "                                [--paper a4|letter] [--collection FILE] [--device ...]\n"
     "Lists the patches of a bank file, numbered from 0 (the RAM presets 0-63 of a bank\n"
     "of the module), with their names and, where the collection holds their sound, their\n"
     "kinds. PDF puts 64 presets on one page, in two columns; CSV has one line per\n"
     "preset: number, name, kinds.\n"
     "  --paper a4|letter     the PDF's paper (default a4)\n"
     "  --collection FILE     where the kinds come from (default: the collection the\n"
     "                        window uses, when there is one; see collection --help)\n"},
    {"bank", RunBank, "the module's 64 presets put together from the collection, and sent",
     "Usage: tonewright-cli bank SUBCOMMAND ... [--collection FILE]\n"
     "A bank is what the module's 64 RAM presets are to hold: a named list of 64 slots\n"
     "(0-63) for one device, each a patch of the collection (by its ID) or empty. \"The\n"
     "module\" is the record of what the module's presets hold, as last downloaded or\n"
     "written (of the Synth, or of --device bass2); a preset not known there is empty.\n"
     "\n"
     "  list [--json]         the banks: name, device, slots filled, last change\n"
     "  show NAME [--json]    one line per slot: slot, ID, name, and against the module's\n"
     "                        record: same, differs or not known\n"
     "  new NAME [--device synth|bass2] [SOURCE]\n"
     "                        an empty bank, or one of these:\n"
     "      --from-module     the module's presets: its record as it stands, or a download\n"
     "                        first where the record does not know every preset, or the\n"
     "                        MIDI options below (--download, --detect, ports) are given\n"
     "      --from-file F     a .syx file of up to 64 dumps, stored into the collection; a\n"
     "                        dump goes into the slot its patch number names when those are\n"
     "                        all different, otherwise the dumps fill the slots in order\n"
     "      --from-bank B     a copy of another bank (or of \"The module\")\n"
     "      --from-filter TEXT [--random [--seed S]]\n"
     "                        the first 64 patches of the device that hold TEXT (as\n"
     "                        collection list --find), in name order, or 64 of them drawn\n"
     "                        at random; the seed is printed, and draws them again\n"
     "  set NAME SLOT ID      puts the patch into the slot\n"
     "  move NAME FROM TO     moves a slot's patch; the one in slot TO goes to FROM\n"
     "  empty NAME SLOT...    empties the slots\n"
     "  delete NAME           deletes the bank (its patches stay in the collection)\n"
     "  send NAME [--no-verify] [--backup DIR] [--download] [MIDI options]\n"
     "                        puts the bank on the module: the slots whose patch the\n"
     "                        module's record does not hold (by sound: bytes 4-5 and 9-588,\n"
     "                        not the name), in slot order, each written as send writes one\n"
     "                        preset: fetched first (a preset found holding the patch already\n"
     "                        is not written), sent, read back. A download comes first where\n"
     "                        there is no record yet, or with --download. Empty slots leave\n"
     "                        their presets as they are. Ends with one line: \"9 presets\n"
     "                        written, 9 verified, 55 already there\", and the presets that\n"
     "                        failed; the record then holds what the module was seen to\n"
     "                        hold, and every preset overwritten is kept in the collection.\n"
     "                        Exit status 4 when a preset was not verified or not written\n"
     "                        (the module stopped answering: the send ends there)\n"
     "  export NAME --out FILE\n"
     "                        one .syx file of the bank's dumps in slot order, each with its\n"
     "                        slot as patch number; empty slots are left out, and said\n"
     "\n"
     "  --collection FILE     the collection's database, as for the collection command\n"
     "  --download            download the module's 64 presets first\n"
     "  --no-verify, --backup DIR, --in, --out-port, --detect: as for send\n"},
    {"ports", RunPorts, "the MIDI input and output ports",
     "Usage: tonewright-cli ports [--quiet] [--json] [--midi-api NAME] [--virtual-module]\n"
     "Lists the MIDI input and output ports with their numbers. Exit status 0 when there is\n"
     "at least one port, 1 when there is none.\n"
     "  --quiet               print nothing, only the exit status\n"
     "  --json                one JSON object: api, inputs, outputs\n"},
    {"fetch", RunFetch, "patches from the module into .syx files",
     "Usage: tonewright-cli fetch (--all | --patch N) --out DIR\n"
     "                            [--in PORT --out-port PORT | --detect] [options]\n"
     "Asks the module for its 64 RAM patches (--all) or for RAM patch N (0-63) and writes\n"
     "each as \"Peavey Spectrum <device> Sound NNN <name>.syx\" into DIR.\n"
     "The request goes to every open output port: by default every input and output port\n"
     "is open, as in the editor; --in/--out-port name one (number, name or part of it).\n"
     "Timeouts as in the editor: 14720 ms for the first of all patches, then 1000 ms\n"
     "without a dump ends the transfer (so does the dump of patch 63); 900 ms for one.\n"
     "Only a whole 670-byte patch dump for the device counts as an answer (a dump of the\n"
     "other device is not stored). Exit status 3 when only some of the 64 patches came:\n"
     "those are written, and one line says which are missing (\"41 of 64 patches\n"
     "received; missing: 41-63\").\n"
     "The first request waits 100 ms after the ports are opened, so that the MIDI system\n"
     "has connected them (JACK connects a cycle later).\n"
     "  --detect              find the module first, as the editor's detection does: on\n"
     "                        output j the single-patch request for patch j, then 25 ms\n"
     "                        per output port; the answer (within 75 ms per output port\n"
     "                        plus 350 ms) names the output in its byte 8 and comes in on\n"
     "                        the module's input; all other ports are closed\n"},
    {"send", RunSend, "a single-patch file into a RAM preset of the module",
     "Usage: tonewright-cli send FILE --preset N [--in PORT] [--out-port PORT | --detect]\n"
     "                           [--no-verify] [--backup DIR] [options]\n"
     "Sends the dump of a single-patch file to the module as RAM preset N (0-63): byte 8\n"
     "becomes N and byte 6 the MIDI channel, as when the editor loads a file; the module\n"
     "stores it. It goes to every open output port in turn, without a pause, as in the\n"
     "editor (by default every output port; --out-port names one); the dump waits 100 ms\n"
     "after the ports are opened. --detect as for fetch (probe 75 ms per output port +\n"
     "350 ms).\n"
     "Then preset N is read back: requested again and compared with what was sent, byte for\n"
     "byte, byte 6 (the channel) aside, within 900 ms. \"Preset N verified\" when the two\n"
     "agree; exit status 4, and one line on standard error, when the module holds something\n"
     "else, answers for another preset or with another length, or does not answer. Preset N\n"
     "is also requested before the dump goes out: an input that sends that request back (a\n"
     "loopback such as \"Midi Through\") would send back the dump too, so its dumps never\n"
     "count as the module's answer. When that request gets no answer within 900 ms, no\n"
     "module is listening: \"No answer from the module: preset N was not written\", nothing\n"
     "is sent, and the exit status is 4. Every input is open unless --in names one.\n"
     "  --no-verify           send only: no requests, no read-back; the ports close 250 ms\n"
     "                        after the last send\n"
     "  --backup DIR          keep what preset N held before as \"YYYY-MM-DD HH-MM-SS preset\n"
     "                        NN name.syx\" in DIR (the last 200 are kept); when it cannot be\n"
     "                        fetched, nothing is sent (exit status 4), nor when it cannot\n"
     "                        be written (exit status 2)\n"},
    {"selftest", RunSelfTest, "test the connection to the module, safely",
     "Usage: tonewright-cli selftest [--detect | --in PORT --out-port PORT] [--write N]\n"
     "                               [--report FILE] [--json] [options]\n"
     "Runs the program's steps with the module and reports each: the detection (which ports,\n"
     "how long the answer took), one patch, the edit buffer, all 64 RAM patches (timed\n"
     "against the time they take on a MIDI cable) and patch 0 again (it must equal the bank's\n"
     "copy); every dump's header is checked (family, channel, patch number, length, end\n"
     "byte). Without --write nothing on the module changes. Answers are waited for 3000 ms\n"
     "beyond the program's own waits, so that a late one is reported as late.\n"
     "The report holds no patch data beyond names: post it when the module does not work\n"
     "with the program. Exit status 0 all steps passed, 5 a step differed from what the\n"
     "program expects (the report says which), 2 no module answered.\n"
     "  --detect              find the module on every port (the default)\n"
     "  --in/--out-port PORT  the module's ports (number, name or part of it), both\n"
     "  --write N             RAM preset N (0-63) may be used for the test, once every read\n"
     "                        step has passed: what it holds is kept (see --backup), a test\n"
     "                        patch is written and read back, a parameter change goes to\n"
     "                        the edit buffer and is read back and undone, and the original\n"
     "                        goes back into the preset and is read back; a failing step\n"
     "                        ends the test, and the original goes back first\n"
     "  --backup DIR          where the preset's original is kept (default: the window's\n"
     "                        history of overwritten presets, \"history\" in the program's\n"
     "                        data folder)\n"
     "  --report FILE         also write the report into FILE\n"
     "  --json                the report as one JSON object\n"},
};

// This is a linear scan of the table with an exact string comparison. The returned pointer points
// into the static table and stays valid for the whole run. Null means no row matches, which is
// also the case for an empty string or a different letter case such as "Info".
const Command *FindCommand(const std::string &name) {
    for (const Command &c : kCommands)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The general help has a fixed header, one line per table row in table order, then the closing
// text with exit statuses and the two global flags. RunCli sends it to the output stream when
// asked for, and to the error stream when no arguments were given.
void PrintHelp(std::ostream &out) {
    out << "Usage: tonewright-cli COMMAND [ARGS...]\n"
           "The librarian of the Peavey Spectrum Synth and Spectrum Bass II from the command\n"
           "line: .syx patch files, MIDI file export, and transfers to and from the module.\n\n"
           "Commands:\n";
    // The name column is as wide as the longest command name plus two, so every summary starts in
    // the same column with at least two spaces before it. For example, "collection" has 10
    // characters, giving a width of 12, so "info" is followed by 8 spaces.
    size_t width = 0;
    for (const Command &c : kCommands)
        width = std::max(width, std::string(c.name).size() + 2);
    for (const Command &c : kCommands) {
        std::string name = c.name;
        // resize pads with spaces. It never cuts a name, because the width is at least each name's
        // length plus two.
        name.resize(width, ' ');
        out << "  " << name << c.summary << "\n";
    }
    // These exit statuses are described for the user. The handlers return the statuses themselves;
    // RunCli adds only the ok and error results of its own branches.
    out << "\n'tonewright-cli COMMAND --help' describes one command.\n"
           "Exit status: 0 done; 1 diff found differences / ports found none; 2 an error (one\n"
           "line on standard error; no output file is written or changed); 3 fetch or bank\n"
           "new --from-module got only part of the patches, or collection import stopped part\n"
           "way; 4 send (or bank send) wrote a preset, but the read-back found something else\n"
           "there or got no answer, or the module did not answer before the write (then\n"
           "nothing was sent).\n"
           "  --help     this text\n"
           "  --version  the version\n";
}

// The command's own help comes first, then the shared blocks chosen by its name. Fetch and
// selftest get their own --device line with synth as the default instead of kDeviceHelp, plus the
// MIDI block. Send gets both shared blocks, and bank gets only the MIDI block. Split, ports,
// library and collection get neither, and every other command gets kDeviceHelp. A new command that
// takes no --device must be added to the exclusion list, or it will show that option.
void PrintCommandHelp(const Command &command, std::ostream &out) {
    out << command.help;
    const std::string name = command.name;
    if (name == "fetch" || name == "selftest")
        out << "  --device synth|bass2  the module (default synth)\n" << kMidiHelp;
    else if (name == "send")
        out << kDeviceHelp << kMidiHelp;
    else if (name == "bank")
        out << kMidiHelp;
    else if (name != "split" && name != "ports" && name != "library" && name != "collection")
        out << kDeviceHelp;
}

// Returns true when "--help" or "-h" appears before the first "--". Anything after "--" is handed
// to the handler as data, as the rename help describes for names beginning with "--". A help flag
// anywhere before that wins, even in the place of an option's value: "rename FILE --out --help"
// prints the help instead of writing a file.
bool AsksForHelp(const std::vector<std::string> &args) {
    for (const std::string &a : args) {
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h")
            return true;
    }
    return false;
}

} // namespace

// args holds the words after the program name, and args[0] is taken as the command or a global
// flag. Help and version text go to out, diagnostics to err. The result is the process exit
// status.
int RunCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
           const CliContext &context) {
    // With no arguments at all, the general help goes to the error stream and the result is the
    // error status, so a bare call counts as a usage mistake.
    if (args.empty()) {
        PrintHelp(err);
        return kExitError;
    }
    // "help" as a word works like the flags. "help fetch" prints fetch's help. A second word that
    // names no command, such as "help nosuch", falls back to the general help with the ok status
    // rather than an error.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // FindCommand runs twice on the same name. Both calls give the same table row, so the
        // dereference below cannot be null.
        if (args.size() > 1 && FindCommand(args[1])) {
            PrintCommandHelp(*FindCommand(args[1]), out);
            return kExitOk;
        }
        PrintHelp(out);
        return kExitOk;
    }
    // --version is recognised only as the first argument. After a command name it is passed to
    // that command's handler like any other argument.
    if (args[0] == "--version") {
        out << "tonewright-cli " << kVersion << " (" << BuildDateText() << ")\n";
        return kExitOk;
    }
    // Anything else in first place must be a command name. An unknown one, including a mistyped
    // global flag such as "-v", gets one error line and the error status without running any
    // handler.
    const Command *command = FindCommand(args[0]);
    if (!command) {
        err << "tonewright-cli: unknown command \"" << args[0] << "\" (see --help)\n";
        return kExitError;
    }
    // The command name is dropped here, so every handler sees its arguments starting at the first
    // word after the command.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Help is checked before the handler runs, so no handler's argument parsing ever sees "--help"
    // or "-h" ahead of "--". Help printed this way returns ok even if the other arguments are
    // invalid.
    if (AsksForHelp(rest)) {
        PrintCommandHelp(*command, out);
        return kExitOk;
    }
    // Env bundles the two streams and the context for the handler. It is built only when a handler
    // is actually called.
    Env env{out, err, context};
    // The handler's result is returned unchanged. Statuses other than ok and error, such as diff's
    // 1, fetch's 3 or send's 4, come from the handlers themselves.
    try {
        return command->run(rest, env);
    } catch (const CliError &e) {
        err << "tonewright-cli: " << e.what() << "\n";
    } catch (const std::exception &e) {
        err << "tonewright-cli: " << command->name << ": " << e.what() << "\n";
    }
    // This point is reached only after one of the two catch blocks has printed its line, so every
    // caught exception ends with the error status.
    return kExitError;
}

} // namespace tw::cli
