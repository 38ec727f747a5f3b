// The suite's record routines: each names its file, the file's key paths and
// the key area that feeds a scan; serve_record() does the rest.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "shared/layout/journal_record.h"
#include "shared/layout/suite_records.h"
#include "suite/files.h"
#include "suite/record_routine.h"
#include "suite/routines.h"

namespace zivuder::suite {

// Looks up the routine's file in the store, turns the access number into one store call and
// answers that call's status through RecordCall. record serves both ways: inserts, updates and
// record-derived keys read from it, and a successful read overwrites it. The order of key_areas
// matters, because the routine's key table names them by position, counted from 0.
int32_t serve_record(const RecordRoutine& r, void* common, void* access, void* record,
                     std::initializer_list<void*> key_areas, void* status, void* key_number,
                     void* signed_field) noexcept {
    return guarded(r.name, [&] {
        RecordCall call(r.name, common, access, status, key_number, signed_field);
        call.serve([&] {
            // 1 closes, 2 inserts, 3 updates, 5 reads an equal key, 6 reads the next record and 9
            // reads the first key at or after the given one. Other numbers answer
            // invalid_operation.
            const int op = call.access_number();
            // A routine without a file, such as ocrea64, answers success to a close and
            // invalid_operation to the rest. It must leave here, before the store is asked for a
            // file with an empty name.
            if (r.file.empty()) {
                call.answer(op == 1 ? btr::success : btr::invalid_operation);
                return;
            }
            Store& store = call.store();
            // A file id holds only for the store that gave it. It is kept in the routine between
            // calls and looked up again when the store's serial differs, so a replaced store is
            // not addressed with an old id.
            if (r.served_by != store.serial()) {
                r.file_id = store.id(r.file);
                r.served_by = store.serial();
            }
            const FileId file = r.file_id;
            const FileDef& def = store.def(file);
            char* rec = static_cast<char*>(record);
            // A view on the caller's buffer, not a copy. Its length comes from the file
            // definition, so the caller must pass at least record_length bytes.
            const std::string_view bytes(rec, def.record_length);
            // Stays empty for a close, an insert and an update, which is how the copy at the end
            // knows there is nothing to hand back.
            std::string_view found;
            int s = btr::invalid_operation;
            switch (op) {
                // A close answers success whatever the state of the file was.
                case 1:
                    store.close(file);
                    s = btr::success;
                    break;
                case 2: s = store.insert(file, bytes); break;
                case 3: s = store.update(file, bytes); break;
                // Takes no key and does not look at the key number: it goes on from where the
                // file's previous read stood.
                case 6: s = store.get_next(file, found); break;
                case 5:
                case 9: {
                    const KeyUse* use = nullptr;
                    // The decoded number, which hides the raw parameter of the same name. It is
                    // read for 5 and 9 alone, so the other operations work whatever the caller
                    // left there.
                    const int key_number = call.key_number();
                    // Translates the caller's key number into a key path of the file. The two can
                    // differ: OCLIA01's key number 19 is path 1.
                    for (const KeyUse& k : r.keys)
                        if (k.key_number == key_number) use = &k;
                    // A number the routine does not list is answered without searching the store,
                    // and the caller's record stays as it was.
                    if (!use) {
                        s = btr::invalid_key_number;
                        break;
                    }
                    // Declared beside key rather than inside the branch, because key may point
                    // into it until the get below has run.
                    std::string scratch;
                    std::string_view key;
                    // A negative key_area means the key is assembled from the segments of the
                    // caller's record; otherwise it is an index into key_areas.
                    if (use->key_area < 0) {
                        key = store.key_of(file, use->path, bytes, scratch);
                    } else {
                        // Negative values went the other way above, so the cast cannot wrap. An
                        // index beyond the list is a mistake in the routine's table, not in the
                        // caller's data, hence an exception instead of a status.
                        if (static_cast<std::size_t>(use->key_area) >= key_areas.size())
                            throw std::logic_error("key area outside the parameters");
                        // The area arrives as a bare pointer, so its length is that of the whole
                        // key path. The caller must lay the path's segments one after the other,
                        // without gaps.
                        key = {static_cast<const char*>(key_areas.begin()[use->key_area]),
                               def.keys.at(use->path).length()};
                    }
                    // With keys 10 and 20 stored, a search for 15 finds nothing under operation 5
                    // and lands on 20 under operation 9.
                    s = store.get(file, static_cast<int>(use->path), key, op == 5 ? Seek::equal : Seek::at_or_after,
                                  found);
                    break;
                }
                default: break;
            }
            // A failed read leaves the caller's buffer untouched. The smaller of the two lengths
            // is copied, so a shorter stored record leaves the buffer's tail unchanged and a
            // longer one cannot run past record_length.
            if (s == btr::success && !found.empty())
                std::memcpy(rec, found.data(), std::min(found.size(), def.record_length));
            call.answer(s);
        });
    });
}

namespace {

FileDef file(std::string_view name, std::size_t length, std::vector<KeyPath> keys) {
    return FileDef{std::string(name), length, std::move(keys)};
}
// The flag makes the path refuse a second record with the same key; repeating() lets several
// records share one.
KeyPath unique(std::vector<Field> segments) { return KeyPath{std::move(segments), true}; }
KeyPath repeating(std::vector<Field> segments) { return KeyPath{std::move(segments), false}; }

inline constexpr std::size_t client_supplement_size = 468;
// Four bytes of company code and five of client make the nine.
inline constexpr Field client_supplement_key{0, 9};  // company code, client bytes 460-464

// The position of a path in each list is the path number the key tables below use, so reordering
// the paths of a file would send those routines to the wrong key. Loan items and movements have
// only a repeating path: an equal read reaches one of the records sharing the key, and reading on
// reaches the others.
const FileRegistration registrations[] = {
    FileRegistration{file(files::clients, client::size,
                          {unique({client::key}), repeating({client::company_code, client::identity_document})})},
    FileRegistration{file(files::client_supplements, client_supplement_size, {unique({client_supplement_key})})},
    FileRegistration{file(files::loans, loan::size, {unique({loan::key}), repeating({Field{0, 38}})})},
    FileRegistration{
        file(files::references, reference::size,
             {unique({reference::loan_key}), unique({reference::company_code, reference::credit_number})})},
    FileRegistration{file(files::credit_products, credit_product::size, {unique({credit_product::key})})},
    FileRegistration{file(files::operation_codes, operation_code::size, {unique({operation_code::key})})},
    FileRegistration{file(files::channel_parameters_85, channel_parameter::size, {unique({channel_parameter::key})})},
    FileRegistration{file(files::channel_parameters_86, channel_parameter::size, {unique({channel_parameter::key})})},
    FileRegistration{file(files::checks, check::size, {unique({check::key})})},
    FileRegistration{file(files::currencies, currency::size, {unique({currency::key})})},
    FileRegistration{file(files::tax_parameters, tax_parameter::size, {unique({tax_parameter::company_code})})},
    FileRegistration{file(files::loan_items, loan_item::size, {repeating({Field{0, 33}})})},
    FileRegistration{file(files::item_types, item_type::size, {unique({item_type::key})})},
    FileRegistration{file(files::movements, movement::size, {repeating({Field{0, 83}})})},
    // Key 0 is the whole header up to the sequence, so that two inserts in the
    // same hundredth of a second collide unless their sequences differ.
    FileRegistration{file(
        files::journal, journal::size,
        {unique({journal::company_code, journal::zeros_4, journal::entity_code, journal::date, journal::time,
                 journal::direction, journal::sequence}),
         repeating({journal::company_code, journal::client_and_loan, journal::date, journal::operation_identifier})})},
};

// Key number 0 from the record's leading bytes: the single-record reads.
const std::vector<KeyUse> key0_from_record = {{0, 0}};

// Each entry is key number, path, key area. Here key number 19 searches path 1, company code and
// identity document, with the key taken from area 8, the ninth one (k9).
const RecordRoutine oclia01{"OCLIA01", files::clients, {{0, 0}, {19, 1, 8}}};
// key0_from_record has to be defined above its users, since objects at namespace scope in one file
// are initialized in order of definition.
const RecordRoutine oclia12{"OCLIA12", files::client_supplements, key0_from_record};
// Key number 13 searches the repeating path over the first 38 bytes of the loan, with the key from
// k9.
const RecordRoutine ocrea38{"OCREA38", files::loans, {{0, 0}, {13, 1, 8}}};
// Key number 1 finds a reference by company code and credit number, passed together in k1.
const RecordRoutine ocrea378{"OCREA378", files::references, {{0, 0}, {1, 1, 0}}};
const RecordRoutine ocrea01{"OCREA01", files::item_types, key0_from_record};
const RecordRoutine ocrea03{"OCREA03", files::credit_products, key0_from_record};
const RecordRoutine ocrea42{"OCREA42", files::loan_items, key0_from_record};
const RecordRoutine ocrea58{"OCREA58", files::movements, key0_from_record};
// The empty file name selects the branch of serve_record() that never reaches the store.
const RecordRoutine ocrea64{"OCREA64", {}, {}};
const RecordRoutine opera01{"OPERA01", files::operation_codes, key0_from_record};
// Key number 1 reads the journal by company, client and loan, date and operation identifier,
// passed as one run of bytes in k1.
const RecordRoutine opera84{"OPERA84", files::journal, {{0, 0}, {1, 1, 0}}};
// Shares its record layout with opera86 but reads a separate file.
const RecordRoutine opera85{"Opera85", files::channel_parameters_85, key0_from_record};
const RecordRoutine opera86{"Opera86", files::channel_parameters_86, key0_from_record};
const RecordRoutine scona05{"SCONA05", files::checks, key0_from_record};
const RecordRoutine fcona15{"FCONA15", files::currencies, key0_from_record};
const RecordRoutine oitfa03{"OITFA03", files::tax_parameters, key0_from_record};

}  // namespace
}  // namespace zivuder::suite

using zivuder::suite::serve_record;

extern "C" {

SUITE_API int32_t OCLIA01(void* common, void* access, void* client, void* k1, void* k2, void* k3, void* k4, void* k5,
                          void* k6, void* k7, void* k8, void* k9, void* k10, void* k11, void* k12, void* status,
                          void* key_number, void* signed_field) {
    // The list's order fixes the area numbers: k1 is 0 and k9 is 8. The list lives until the call
    // returns, which is long enough because serve_record() finishes its work before returning.
    return serve_record(zivuder::suite::oclia01, common, access, client,
                        {k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12}, status, key_number, signed_field);
}

SUITE_API int32_t OCLIA12(void* common, void* access, void* supplement, void* k1, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::oclia12, common, access, supplement, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t OCREA38(void* common, void* access, void* loan, void* k1, void* k2, void* k3, void* k4, void* k5,
                          void* k6, void* k7, void* k8, void* k9, void* k10, void* k11, void* k12, void* k13, void* k14,
                          void* k15, void* k16, void* k17, void* k18, void* status, void* key_number,
                          void* signed_field) {
    // All eighteen areas are passed in order so that index 8 is k9; dropping an earlier one would
    // shift the key that key number 13 reads.
    return serve_record(zivuder::suite::ocrea38, common, access, loan,
                        {k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12, k13, k14, k15, k16, k17, k18}, status,
                        key_number, signed_field);
}

SUITE_API int32_t OCREA378(void* common, void* access, void* reference, void* k1, void* status, void* key_number,
                           void* signed_field) {
    return serve_record(zivuder::suite::ocrea378, common, access, reference, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t OCREA01(void* common, void* access, void* item_type, void* k1, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::ocrea01, common, access, item_type, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t OCREA03(void* common, void* access, void* product, void* k1, void* k2, void* k3, void* status,
                          void* key_number, void* signed_field) {
    return serve_record(zivuder::suite::ocrea03, common, access, product, {k1, k2, k3}, status, key_number,
                        signed_field);
}

SUITE_API int32_t OCREA42(void* common, void* access, void* item, void* k1, void* k2, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::ocrea42, common, access, item, {k1, k2}, status, key_number, signed_field);
}

SUITE_API int32_t OCREA58(void* common, void* access, void* movement, void* k1, void* k2, void* k3, void* k4, void* k5,
                          void* k6, void* k7, void* k8, void* status, void* key_number, void* signed_field) {
    return serve_record(zivuder::suite::ocrea58, common, access, movement, {k1, k2, k3, k4, k5, k6, k7, k8}, status,
                        key_number, signed_field);
}

SUITE_API int32_t OCREA64(void* common, void* access, void* record, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::ocrea64, common, access, record, {}, status, key_number, signed_field);
}

SUITE_API int32_t OPERA01(void* common, void* access, void* operation, void* k1, void* k2, void* status,
                          void* key_number, void* signed_field) {
    return serve_record(zivuder::suite::opera01, common, access, operation, {k1, k2}, status, key_number, signed_field);
}

SUITE_API int32_t OPERA84(void* common, void* access, void* journal, void* k1, void* k2, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::opera84, common, access, journal, {k1, k2}, status, key_number, signed_field);
}

SUITE_API int32_t Opera85(void* common, void* access, void* parameter, void* k1, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::opera85, common, access, parameter, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t Opera86(void* common, void* access, void* parameter, void* k1, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::opera86, common, access, parameter, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t SCONA05(void* common, void* access, void* check, void* k1, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::scona05, common, access, check, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t FCONA15(void* common, void* access, void* currency, void* k1, void* status, void* key_number,
                          void* signed_field) {
    return serve_record(zivuder::suite::fcona15, common, access, currency, {k1}, status, key_number, signed_field);
}

SUITE_API int32_t OITFA03(void* common, void* access, void* tax_parameter, void* status, void* key_number,
                          void* signed_field) {
    // There are no key areas to pass; the company code that forms the key is read from the record,
    // so the caller fills it in before operation 5 or 9.
    return serve_record(zivuder::suite::oitfa03, common, access, tax_parameter, {}, status, key_number, signed_field);
}

}  // extern "C"
