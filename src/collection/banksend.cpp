/*
 * Drives a bank send one preset at a time. The constructor compares the bank with the module's
 * record, keeps only the differing slots, and prepares each one's dump with the slot as patch
 * number and the channel set. The caller then reports each step's outcome through ReadyToWrite,
 * NoAnswer, Written, SendFailed or Cancel. step_ indexes both comparison_.differing and dumps_, so
 * Preset and Dump name the same slot, and StepDone advances it and the progress together. Stop
 * marks every slot from step_ onwards as not written and sets stopped_; after that Done is true
 * and each step handler returns at once, and Succeeded and EndText summarise the counters kept
 * along the way.
 */
#include "collection/banksend.h"

#include "files/library.h"
#include "synth/sysex.h"

namespace tw {

namespace {

// A single-patch dump request: F0 00 00 1B, family, channel, 01, patch, F7.
constexpr size_t kRequestSize = 10;

// "preset 12", "presets 3, 7-9".
std::string PresetsText(const std::vector<uint8_t> &presets) {
    // The word follows the count of presets, not of ranges: a lone preset gives "preset ", while
    // {7, 8, 9} gives "presets " even if PatchRangesText prints them as one range.
    return (presets.size() == 1 ? "preset " : "presets ") + PatchRangesText(presets);
}

} // namespace

BankComparison CompareWithModule(const Bank &bank, const Bank &module) {
    BankComparison comparison;
    // A record of another device holds none of the bank's patches, so every non-empty slot then
    // differs.
    const bool sameDevice = module.device == bank.device;
    for (int slot = 0; slot < kBankSlots; ++slot) {
        const int64_t key = bank.slots[static_cast<size_t>(slot)];
        // Empty slots are only counted and never written, whatever the module holds there.
        if (key == kEmptySlot)
            ++comparison.empty;
        else if (sameDevice && module.slots[static_cast<size_t>(slot)] == key)
            ++comparison.alreadyThere;
        else
            comparison.differing.push_back(slot);
    }
    return comparison;
}

std::chrono::microseconds GuardedWriteWireTime(bool verify) {
    // With verify, a step carries two requests and three dumps: the fetched answer, the dump sent
    // and the read-back answer. Without verify, it carries the dump alone.
    const size_t bytes = verify ? 2 * kRequestSize + 3 * DumpSize : DumpSize;
    // Multiplying before dividing keeps the fraction the requests add. Without verify the result
    // is kDumpCableTime exactly; with it, three times that plus 2 × kRequestSize / DumpSize of it.
    return kDumpCableTime * static_cast<long>(bytes) / static_cast<long>(DumpSize);
}

TBankSend::TBankSend(Collection &collection, const Bank &bank, const Bank &module,
                     const BankSendOptions &options)
    : collection_(collection), device_(bank.device), verify_(options.verify),
      comparison_(CompareWithModule(bank, module)),
      progress_(static_cast<int>(comparison_.differing.size()), options.clock, TProgressKind::Steps,
                GuardedWriteWireTime(options.verify)) {
    // Every differing patch is read from the collection before anything goes to the module, so a
    // collection fault ends the send with nothing sent.
    for (const int slot : comparison_.differing) {
        CollectionResult<std::vector<uint8_t>> dump =
            collection_.Dump(bank.slots[static_cast<size_t>(slot)]);
        // The offsets written below assume a whole dump, so any other length is treated as a
        // collection failure.
        if (dump.ok() && dump.value.size() != DumpSize)
            dump.error = "the patch of slot " + std::to_string(slot) + " is no whole dump";
        // Stop at step 0 marks every differing slot as not written; dumps_ stays short, but Done
        // is already true, so Dump is never asked for it.
        if (!dump.ok()) {
            error_ = dump.error;
            problems_.push_back(error_);
            Stop("the collection failed");
            return;
        }
        dump.value[PatchNumberOffset] = static_cast<uint8_t>(slot);
        // Only the low four bits of the channel are kept, so channel 17 would go out as 1.
        dump.value[ChannelOffset] = options.channel & 0x0F;
        dumps_.push_back(std::move(dump.value));
    }
}

bool TBankSend::Done() const {
    // stopped_ covers a send ended early; the count covers a finished send and a bank with no
    // differing slots.
    return stopped_ || step_ >= comparison_.differing.size();
}

int TBankSend::Preset() const {
    // at() throws once every step is done, so callers check Done first.
    return comparison_.differing.at(step_);
}

const std::vector<uint8_t> &TBankSend::Dump() const {
    return dumps_.at(step_);
}

std::string TBankSend::ProgressText() const {
    if (Done())
        return "";
    return "Preset " + std::to_string(Preset()) + ", " + std::to_string(step_ + 1) + " of " +
           std::to_string(comparison_.differing.size()) + ", " + progress_.TimeLeftText();
}

void TBankSend::StepDone() {
    // A step is done whether its dump was written or found there already.
    ++step_;
    progress_.DumpReceived();
}

void TBankSend::Stop(const std::string &reason) {
    // The slot under way is included, since a stop arrives before its write completed.
    for (size_t i = step_; i < comparison_.differing.size(); ++i)
        notWritten_.push_back(static_cast<uint8_t>(comparison_.differing[i]));
    notWrittenReason_ = reason;
    stopped_ = true;
}

bool TBankSend::Record(int preset, const std::optional<std::vector<uint8_t>> &dump) {
    const Status recorded = collection_.RecordModulePreset(device_, preset, dump);
    if (recorded.ok())
        return true;
    // Any failure to keep the record ends the send, with the collection's message kept in both
    // Error and Problems.
    error_ = recorded.error;
    problems_.push_back(error_);
    Stop("the collection failed");
    return false;
}

bool TBankSend::ReadyToWrite(const std::optional<std::vector<uint8_t>> &held) {
    if (Done())
        return false;
    if (held) {
        if (!Record(Preset(), held))
            return false;
        const uint64_t sound = SoundFingerprint(Dump());
        // A fingerprint of 0 never counts as a match, so the dump is still written then.
        if (sound != 0 && SoundFingerprint(*held) == sound) {
            ++foundThere_;
            StepDone();
            return false;
        }
    }
    // The record is set to "not known" before the dump goes out, so a send cut off during the
    // write cannot leave the old content recorded.
    return Record(Preset(), std::nullopt);
}

void TBankSend::NoAnswer() {
    if (Done())
        return;
    problems_.push_back(NoAnswerNotWrittenText(Preset()));
    Stop("no answer from the module");
}

void TBankSend::Written(const std::optional<ReadBackResult> &readBack,
                        const std::optional<std::vector<uint8_t>> &answer) {
    if (Done())
        return;
    const int preset = Preset();
    // Every call counts as written; only a passing read-back counts as verified, and a failing one
    // names the preset.
    ++written_;
    if (readBack && readBack->Verified()) {
        ++verified_;
    } else if (readBack) {
        notVerified_.push_back(static_cast<uint8_t>(preset));
        problems_.push_back(ReadBackText(*readBack));
    }
    // The step advances before the answer is recorded, so if that recording fails, Stop lists only
    // the later slots as not written.
    StepDone();
    if (readBack && readBack->AnswerIsThePreset() && answer)
        Record(preset, answer);
}

void TBankSend::SendFailed(const std::string &reason) {
    if (Done())
        return;
    problems_.push_back("Preset " + std::to_string(Preset()) + " was not written: " + reason);
    Stop(reason);
}

void TBankSend::Cancel() {
    if (!Done())
        Stop("cancelled");
}

bool TBankSend::Succeeded() const {
    return error_.empty() && notWritten_.empty() && notVerified_.empty() &&
           (!verify_ || verified_ == written_);
}

std::string TBankSend::EndText() const {
    std::string text = std::to_string(written_) + (written_ == 1 ? " preset" : " presets") +
                       " written, " + std::to_string(verified_) + " verified, " +
                       std::to_string(AlreadyThere()) + " already there";
    if (comparison_.empty > 0)
        text += ", " + std::to_string(comparison_.empty) + " empty in the bank (left as they are)";
    if (!notVerified_.empty())
        text += "; not verified: " + PresetsText(notVerified_);
    if (!notWritten_.empty())
        text += "; not written: " + PresetsText(notWritten_) + " (" + notWrittenReason_ + ")";
    return text;
}

} // namespace tw
