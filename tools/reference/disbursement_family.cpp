/*
 * Builds the rows and sentences that the reference pages of the disbursement operations have in
 * common: what is read from the request, what is answered about the client, the layout of the
 * answer entries, and the ways to each result code. The functions share no state and do not call
 * each other, so a page can join their results in whatever order it prints them. Positions, sizes
 * and result codes come from the programs' own constants, but the sentences are literals, so a
 * change in behaviour has to be carried into the wording here by hand.
 */
#include "tools/reference/disbursement_family.h"

#include "tools/reference/payment_family.h"

namespace zivuder::reference {

namespace da = disbursement;
namespace code = disbursement_code;

// The text for the entity code is the one part that varies by operation, so it is passed in and
// becomes that row's use as it stands. The other three rows are the same for each caller.
std::vector<FieldDoc> disbursement_request(std::string entity) {
    return {
        {da::request_code, "request code", Form::text, "journaled with the area; not examined"},
        {da::message_type, "message type", Form::text, "journaled as received"},
        {da::search_key, "search key", Form::text,
         "its last 12 characters, each as a digit, are the credit number that names the loan (OCREA378)"},
        {da::entity_code, "entity code", Form::text, std::move(entity)},
    };
}

std::vector<FieldDoc> posting_request_fields(std::string identifier) {
    return {
        {da::operation_identifier, "operation identifier", Form::text, std::move(identifier)},
        {da::currency_indicator, "currency indicator", Form::text,
         "must be \"1\" for a loan in currency \"000\", \"2\" for \"001\"; a loan in any other currency takes any "
         "value"},
    };
}

// Starts from ten rows and drops those whose text is empty, so a caller leaves out the currency or
// the amount by passing an empty string. With an empty currency and a filled amount nine rows
// remain; with both empty, eight.
std::vector<FieldDoc> disbursement_client_answer(std::string currency, std::string amount) {
    std::vector<FieldDoc> fields = {
        {da::answer_68, "-", Form::digits, "\"00\", once the client is found"},
        {da::answer_70, "-", Form::digits, "\"1\", likewise"},
        {da::answer_71, "-", Form::digits, "nine zeros, likewise"},
        {da::currency_indicator, "currency indicator", Form::text, std::move(currency)},
        {da::amount, "amount", Form::amount, std::move(amount)},
        {da::class_digit, "class", Form::digits,
         "\"1\", \"2\" or \"3\" for the client supplement's class \"01\", \"02\" or \"03\"; else as received"},
        {da::client_name, "client name", Form::text,
         "the client's three name parts, 20 characters each, or its 35-character name and 25 spaces when all "
         "three are blank"},
        {da::document_indicator, "document", Form::digits,
         "\"01\" for the client's first identity document, \"02\" for its second, whichever type the client "
         "supplement's document-type table holds first; else as received"},
        {da::document_number, "document number", Form::text,
         "the first 15 characters of that document's number; spaces when neither type is in the table"},
        {da::client_field_316, "client field", Form::text,
         "the client's bytes 592-595 (the first answer entry's field at 131)"},
    };
    // The test looks at the text and not at the two optional fields by name, so another row given
    // an empty text would vanish from the page as well. The order of the remaining rows is kept.
    std::erase_if(fields, [](const FieldDoc& f) { return f.use.empty(); });
    return fields;
}

// The size and the three offsets are computed, but the word "Three" and the number of offsets
// printed are not: a change in the number of entries must be made in this sentence too.
PartDoc answer_entries() {
    PartDoc part{
        "Answer entry",
        "Three entries of " + std::to_string(da::entry_size) + " characters at " + std::to_string(da::entry_offset(0)) +
            ", " + std::to_string(da::entry_offset(1)) + " and " + std::to_string(da::entry_offset(2)) +
            ". A program that initialises an entry, or part of it, sets each field to zeros or spaces as below; "
            "the field at 60 is spaces in the inquiry's entries and \"00\" in the registration's and the "
            "reversal's. No program puts other data into the entries.",
        {}};
    // The rows follow the order of the layout table, with offsets counted from the start of an
    // entry. A row shows one initial value, so the difference between programs at 60 is told in
    // the text above instead.
    for (const answer_entry::EntryField& f : answer_entry::fields) {
        // Only '0' makes a digits field; an entry field with any other initial character is
        // documented as spaces.
        const bool digits = f.initial == '0';
        part.fields.push_back({f.field, "field at " + std::to_string(f.field.offset),
                               digits ? Form::digits : Form::text, digits ? "zeros" : "spaces"});
    }
    return part;
}

// Four different reads end in the one read error code, and each "not found" code covers two
// lookups, so the code alone does not tell which record was at fault.
std::vector<Cause> lookup_causes() {
    return {
        {code::loan_not_found,
         "no reference is registered under the credit number (OCREA378), or its loan is not (OCREA38)"},
        {code::read_error, "the reference, the loan, the client or the client's supplement cannot be read"},
        {code::executed_later, "the loan's execution date is after the suite's process date"},
        {code::client_not_found, "the loan's client (OCLIA01) or its supplement (OCLIA12) is not registered"},
    };
}

std::vector<Cause> channel_causes() {
    return {{code::failed,
             "the channel has no parameters (Opera85) under its entity code and \"00000000\", or they cannot be "
             "read"}};
}

std::vector<Cause> check_record_causes() {
    return {{code::read_error,
             "the channel's check record (SCONA05) is not registered (suite message \"000009394\") or cannot be "
             "read"}};
}

// Both arguments are views of the same type, so swapping the operation code and the kind compiles
// and merely prints a wrong sentence. An unregistered code and a record with the wrong contents
// share one result code; a failed read has another.
std::vector<Cause> operation_code_causes(std::string_view operation, std::string_view kind) {
    return {
        {code::failed, "the operation code " + quoted(operation) +
                           " is not registered (OPERA01), or its record does not carry \"004\" at bytes 34-36 "
                           "and kind " +
                           quoted(kind)},
        {code::read_error, "the operation code cannot be read"},
    };
}

std::string working_copy_effect() {
    return "Works on its own copy of the area and copies it back at the end, so that an operation that answers -1 "
           "leaves the caller's area as it was sent; a request that fails answers the fields written before its "
           "failing step, and every other field as it was sent.";
}

}  // namespace zivuder::reference
