// The journal writer every transaction program uses, and the journal record
// and key areas a program keeps for one request.
#pragma once

#include <string_view>

#include "shared/layout/journal_record.h"
#include "shared/scan.h"
#include "shared/suite_call.h"

namespace zivuder {

class IntegrationWriter;

// Journal record and key areas of one program, kept for the whole request: the
// answer record starts from the request record and only what changes is set.
struct Journal {
    Record<journal::size> record;
    Record<journal::search_key_size> search_key;
    Record<journal::second_key_size> second_key;
    Bytes header() { return record.view(); }
    // The message image: for the programs whose working area it is.
    Bytes image() { return Bytes(record.data() + journal::image.offset, journal::image.length); }
};

// How a program writes its journal.
struct JournalOptions {
    Field entity_code;                         // where the request carries its entity code
    bool copy_image = true;                    // copy the area into the image before inserting
    IntegrationWriter* integration = nullptr;  // mirror each insert, or none
};

// A search of the journal along key number 1 from a loan's records of a date:
// the reversals look there for the answer record of the operation they undo.
// Each read brings a whole record, header and image, into the journal record;
// a read that fails, or that does not move on (scan.h), ends the search.
class JournalSearch {
public:
    // The search key: the loan's company code, client code and loan number,
    // the date, nine "0".
    JournalSearch(Journal& journal, SuiteCalls& calls, const Bytes& loan, std::string_view date);
    // The first read ("00009"), then the next ones ("00006"): true while the
    // record read is one of the loan's.
    bool first();
    bool next();

private:
    bool read(std::string_view access_code);

    Journal& journal_;
    SuiteCalls& calls_;
    const Bytes loan_;
    ScanGuard scan_;
};

// The journal sequence runs from where this process left off under the same
// key head. When every sequence of the hundredth up to "999" collides, the
// date and time are taken again and the record goes in under the next
// hundredth; after three hundredths (or at once under a clock that does not
// move) the record is given up and reported through the suite's error report
// (SCONR31) as kJournalFailure, insert, duplicate key. The request goes on
// either way.
inline constexpr std::string_view kJournalFailure = "OPERA84";
void write_operation_journal(Journal& journal, const char* area, CommonArea& common, StatusBlock& sb, SuiteCalls& calls,
                             const JournalOptions& options);

}  // namespace zivuder
