/*
 * Completes the record the caller prepared and inserts it up to twice, each write under its own
 * switches in the common area. integration_record() makes the first write and then hands over to
 * integra_by_system() for the second; both number the record through insert_raising_sequence(),
 * and opens and inserts alike go through btrv(). They share one record, so the second write sees
 * what the first changed in it. Failures are reported here and the caller gets no result.
 */
#include "shared/integration.h"

#include <cstring>

#include "runtime/runtime.h"
#include "shared/key_sequences.h"
#include "shared/layout/numbers.h"
#include "shared/suite_messages.h"

namespace zivuder {
namespace {

constexpr uint16_t kSuccess = 0;
constexpr uint16_t kFileNotOpen = 3;
constexpr uint16_t kDuplicateKey = 5;
constexpr uint64_t kLastSequence = 99999;
constexpr std::string_view kSecondWriteSwitch = "SI GRABA INTEGRA5";

}  // namespace

// The prefix, the sequence and the two numbers are filled in later, at the insert. The date and
// time given here last only while the integration switch is not "1": the first write puts the
// current ones over them.
void IntegrationWriter::set_head(std::string_view first_name, std::string_view date, std::string_view time,
                                 std::string_view record_code, std::string_view second_name, std::string_view body) {
    const Bytes r = record.view();
    r.put(integration::first_name, first_name);
    r.put(integration::date, date);
    r.put(integration::time, time);
    r.put(integration::record_code, record_code);
    r.put(integration::second_name, second_name);
    r.put(integration::body, body);
}

// The position block, data length and file blocks lie in the common area and outlive the call, so
// an insert relies on what an earlier open left there.
uint16_t IntegrationWriter::btrv(uint16_t operation, char* key_buffer) {
    char op[2];
    char st[2] = {0, 0};
    write_binary2(op, operation);
    const Bytes c = common_.view();
    write_binary2(c.at(common::integration_key_number), 0);
    calls_.direct("_BTRV", {op, st, c.at(common::integration_position_block), record.data(),
                            c.at(common::integration_data_length), key_buffer, c.at(common::integration_key_number),
                            c.at(common::integration_file_block_2061), c.at(common::integration_file_block_2059)});
    return read_binary2(st);
}

void IntegrationWriter::report(std::string_view identification, uint16_t operation, uint16_t status) {
    report_record_failure(calls_, identification, operation, status);
}

bool IntegrationWriter::open_file(char& open_flag, std::string_view identification) {
    if (open_flag == '1') return true;
    const uint16_t status = btrv(btrieve::open, common_.view().at(common::integration_key_buffer));
    if (status != kSuccess) {
        report(identification, btrieve::open, status);
        return false;
    }
    // Set only after a good open, so that a failed one is tried again at the next write.
    open_flag = '1';
    return true;
}

uint16_t IntegrationWriter::insert() {
    const Bytes r = record.view();
    r.put(integration::prefix, common_.text(common::integration_prefix));
    write_packed(r.at(integration::first_number), integration::first_number.length,
                 static_cast<int64_t>(read_display(common_.view(), common::first_integration_number)));
    write_packed(r.at(integration::second_number), integration::second_number.length,
                 static_cast<int64_t>(read_display(common_.view(), common::second_integration_number)));
    return btrv(btrieve::insert, record.data());  // the key buffer is the record's first 61 bytes
}

// From where this process left off under the record's key head (its key
// without the sequence), raised on each duplicate up to "99999".
uint16_t IntegrationWriter::insert_raising_sequence() {
    using Answer = KeySequences::Answer;
    const Bytes r = record.view();
    // The prefix is part of the key, so it must be in place before the head is copied out.
    r.put(integration::prefix, common_.text(common::integration_prefix));
    char head[integration::sequence.offset + integration::second_name.length];
    std::memcpy(head, r.at(integration::key), integration::sequence.offset);
    std::memcpy(head + integration::sequence.offset, r.at(integration::second_name), integration::second_name.length);
    // Kept outside the lambda because an Answer cannot tell a closed file from other failures, and
    // the callers reopen on that one. If the last sequence tried is a duplicate too, status 5 goes
    // back to them.
    uint16_t status = kSuccess;
    integration_sequences().run_on(std::string_view(head, sizeof head), kLastSequence, [&](uint64_t sequence) {
        write_display(r, integration::sequence, sequence);
        status = insert();
        if (status == kDuplicateKey) return Answer::duplicate;
        return status == kSuccess ? Answer::inserted : Answer::other;
    });
    return status;
}

// Switch "1" makes the first write and then tries the second, "2" makes neither, and any other
// value tries the second alone.
void IntegrationWriter::integration_record() {
    const Bytes r = record.view();
    if (common_.is(common::integration_switch, "1")) {
        rt::to_upper(r.at(integration::first_name), integration::first_name.length);
        rt::to_upper(r.at(integration::second_name), integration::second_name.length);
        // With three reopens allowed, a file that stays closed gets four rounds of inserting
        // before the failure is reported. Each round takes the date and time again.
        for (int reopens = 0;; ++reopens) {
            r.put(integration::sequence, "00000");
            rt::current_date(r.at(integration::date));
            rt::current_time(r.at(integration::time));
            // The failed open is already reported; leaving only the loop lets the second write
            // still have its turn.
            if (!open_file(first_write_open_, "INTEGRA1")) break;
            const uint16_t status = insert_raising_sequence();
            if (status == kSuccess) break;
            if (status == kFileNotOpen && reopens < kMaxReopens) {
                first_write_open_ = '0';  // the record manager lost the file: open it again
                continue;
            }
            report("INTEGRA1", btrieve::insert, status);
            break;
        }
    }
    if (!common_.is(common::integration_switch, "2")) integra_by_system();
}

void IntegrationWriter::integra_by_system() {
    const Bytes c = common_.view();
    const Bytes r = record.view();
    const std::string_view second_switch = c.text(common::second_integration_switch);
    // The switch must hold this text and nothing but spaces after it.
    if (second_switch.substr(0, kSecondWriteSwitch.size()) != kSecondWriteSwitch) return;
    if (second_switch.find_first_not_of(' ', kSecondWriteSwitch.size()) != std::string_view::npos) return;

    const std::string_view systems = c.text(common::integration_system_switches);
    if (systems[0] == ' ' && systems[1] == ' ' && systems[2] == ' ') return;
    static constexpr std::string_view kSystems[] = {"OCLI", "OAHO", "OCRE"};
    const std::string_view system = r.text(integration::first_name).substr(0, 4);
    std::size_t position = 0;
    while (position < 3 && kSystems[position] != system) ++position;
    // The name's place in the list picks the switch: "OAHO" is at position 1, so systems[1]
    // decides, and any character but a space turns it on. A name outside the list, such as one
    // starting "ZIVU", gets no second write.
    if (position == 3 || systems[position] == ' ') return;

    r.put(integration::sequence, "00000");
    if (!open_file(second_write_open_, "INTEGRA5")) return;
    // Unlike the first write, a retry here keeps the record's date and time.
    for (int reopens = 0;; ++reopens) {
        const uint16_t status = insert_raising_sequence();
        if (status == kSuccess) return;
        if (status == kFileNotOpen && reopens < kMaxReopens) {
            // Opened again at once; the flag and the sequence stay as they are.
            const uint16_t open_status = btrv(btrieve::open, c.at(common::integration_key_buffer));
            if (open_status != kSuccess) {
                report("INTEGRA5", btrieve::open, open_status);
                return;
            }
            continue;
        }
        report("INTEGRA5", btrieve::insert, status);
        return;
    }
}

}  // namespace zivuder
