#pragma once
// Putting a bank on the module: which of its slots the module does not hold yet, and the send
// of those one after the other in slot order, each a guarded write (what the preset holds is
// fetched first, then the dump goes out, then the preset is read back), with the progress
// text, the end line, and the module's record kept true after every step: a send cut off at
// any point leaves the record holding only what the module was seen to hold.
//
// TBankSend makes the decisions and keeps the record; its caller talks to the module, one
// step at a time, and may wait between the steps as it likes (the command line blocks, the
// window waits with its events processed).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collection/collection.h"
#include "synth/readback.h"
#include "synth/transferprogress.h"

// Qt's `slots` keyword is a macro; a bank's `slots` must not be taken for it where a file of the
// window includes this after Qt's headers.
#pragma push_macro("slots")
#undef slots

namespace tw {

struct BankComparison {
    // The slots whose patch the module does not hold, or whose preset's content is not known,
    // in slot order: the presets a send writes.
    std::vector<int> differing;
    int alreadyThere = 0; // slots whose patch the module holds
    int empty = 0;        // empty slots: a send leaves their presets as they are
};

// The bank against the module's record of the bank's device. Slots are compared by sound:
// the collection keeps one patch per sound (the family bytes and bytes 9-588), so two slots
// agree when they hold the same patch, whatever the name, channel or patch number its dump
// came with.
BankComparison CompareWithModule(const Bank &bank, const Bank &module);

// The time of one guarded write on a MIDI cable: the request and the answer before, the dump,
// the request and the answer after; without a read-back, the dump alone.
std::chrono::microseconds GuardedWriteWireTime(bool verify);

struct BankSendOptions {
    uint8_t channel = 0; // the module's MIDI channel, 0-15: byte 6 of every dump sent
    bool verify = true;  // fetch before and read back after; false: the dumps are only sent
    TTransferProgress::Clock clock; // for the time left; empty: the steady clock
};

class TBankSend {
  public:
    // `module` is the module's record of the bank's device (Collection::ModuleBank).
    TBankSend(Collection &collection, const Bank &bank, const Bank &module,
              const BankSendOptions &options = {});

    const BankComparison &Comparison() const { return comparison_; }
    bool Done() const;
    // The preset under way, and what it is to hold: the patch's dump, carrying the name the
    // collection shows, with the preset in byte 8 and the channel in byte 6.
    int Preset() const;
    const std::vector<uint8_t> &Dump() const;
    // "Preset 12, 3 of 9, about 4 s left"; "" once done.
    std::string ProgressText() const;

    // ---- The steps of the preset under way ------------------------------------------------

    // What the preset holds, as fetched before the write (nullopt: no fetch was made, the
    // send has no read-back). It goes into the collection and the module's record. True: send
    // the dump now; the record of the preset is "not known" from here until the read-back.
    // False: the preset holds the patch already and the step is done, or the record could not
    // be kept (Error()) and the send ends.
    bool ReadyToWrite(const std::optional<std::vector<uint8_t>> &held);
    // The fetch before the write brought nothing: no module is listening. The preset is not
    // written, and the send ends there.
    void NoAnswer();
    // The dump has gone out; the read-back's verdict and the module's answer (nullopt without
    // a read-back, or without an answer). The record takes the answer when it is the preset's
    // own dump, and "not known" otherwise.
    void Written(const std::optional<ReadBackResult> &readBack,
                 const std::optional<std::vector<uint8_t>> &answer);
    // The dump could not be sent (the MIDI driver failed); the send ends there.
    void SendFailed(const std::string &reason);
    // The user stops the send: nothing after the step under way.
    void Cancel();

    // ---- The outcome -----------------------------------------------------------------------

    int WrittenCount() const { return written_; }
    int VerifiedCount() const { return verified_; }
    int AlreadyThere() const { return comparison_.alreadyThere + foundThere_; }
    // Every slot that differed was written (and, with a read-back, verified) or turned out to
    // be there already.
    bool Succeeded() const;
    // "9 presets written, 9 verified, 55 already there", then the empty slots, the presets not
    // verified and those not written, each named.
    std::string EndText() const;
    // One line for each preset that failed (the read-back's verdict, or why it was not
    // written), and the collection's fault when the record could not be kept.
    const std::vector<std::string> &Problems() const { return problems_; }
    // The collection failed: a patch of the bank could not be read (nothing was sent) or the
    // record could not be kept (the send ended). "" otherwise.
    const std::string &Error() const { return error_; }

  private:
    void StepDone();
    void Stop(const std::string &reason);
    bool Record(int preset, const std::optional<std::vector<uint8_t>> &dump);

    Collection &collection_;
    int device_;
    bool verify_;
    BankComparison comparison_;
    std::vector<std::vector<uint8_t>> dumps_; // one per differing slot
    TTransferProgress progress_;
    size_t step_ = 0;
    bool stopped_ = false;
    int written_ = 0;
    int verified_ = 0;
    int foundThere_ = 0;
    std::vector<uint8_t> notVerified_;
    std::vector<uint8_t> notWritten_;
    std::string notWrittenReason_;
    std::vector<std::string> problems_;
    std::string error_;
};

} // namespace tw

#pragma pop_macro("slots")
