// The reference of the channel's side: what each operation reads from the
// request area, what it answers there, every result code it answers and what
// it posts, journals and writes. Each operation is built in a source of its
// own (tools/reference/<operation>.cpp) that compiles its program's source,
// so that offsets, lengths and result codes are the very tables and
// constants the program runs on; only the prose is written here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/layout/field.h"

namespace zivuder::reference {

// How the characters of a field are read or written.
enum class Form {
    text,    // characters, space-padded on the right
    digits,  // display digits, zero-padded on the left
    amount,  // display digits, zero-padded, two implied decimals, no sign
    date,    // eight display digits: year, month, day
};

struct FieldDoc {
    Field field;
    std::string name;
    Form form;
    std::string use;  // what the operation does with it: the values it accepts, what it writes
};

// A table of fields of a part of the area (an answer row, an answer entry),
// its offsets relative to the part.
struct PartDoc {
    std::string_view title;
    std::string where;  // where the part lies in the area
    std::vector<FieldDoc> fields;
};

// One way to a result code.
struct Cause {
    std::string_view code;
    std::string when;
    std::string log = {};  // what the error log records, where the operation writes one
};

// A result code in a few words, for the table of every operation's codes.
struct CodeSummary {
    std::string_view code;
    std::string_view summary;
};

struct Operation {
    std::string_view name;     // the exported operation
    std::string_view program;  // the transaction program it calls by name
    std::string summary;
    Field result_code;
    std::vector<FieldDoc> request;  // what it reads
    std::vector<FieldDoc> answer;   // what it writes
    std::vector<PartDoc> parts;
    std::vector<Cause> causes;
    std::vector<CodeSummary> codes;
    std::vector<std::string> effects;  // what it posts, journals and writes to disk
};

// "text" in double quotes, as the system's own texts are written.
std::string quoted(std::string_view text);
// The entries of `a` followed by those of `b`.
template <class T>
std::vector<T> joined(std::vector<T> a, std::vector<T> b) {
    for (T& t : b) a.push_back(std::move(t));
    return a;
}
// The shell's traces of an operation whose program answers in the caller's
// area: the request copy before and after the call.
std::string shell_traces();

// The seven operations, in the order of the library's export table.
Operation consultar();
Operation registrar_pago();
Operation registrar_cancel();
Operation registrar_extorno();
Operation consultar_desembolso();
Operation registrar_desembolso();
Operation registrar_extorno_desembolso();

}  // namespace zivuder::reference
