// zivuder-reference: writes the reference of the operations into docs/, from
// the programs' own field tables and result codes (tools/reference/), or
// checks that the pages there are those it writes.
//
//   zivuder-reference DOCS-DIR            write docs/operations/*.md and docs/result-codes.md
//   zivuder-reference --check DOCS-DIR    exit 1 when any of them differs
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/reference/reference.h"
#include "zivuder.h"

namespace fs = std::filesystem;
using namespace zivuder::reference;

namespace {

// Turns the operations' descriptions into Markdown pages held in memory, then either writes them
// under the docs directory or compares them with what is there. pages() builds one page per
// operation and a table of codes across operations, and both go through answered(), which checks
// that causes and summaries match. Every page is built before the directory is touched, so an
// inconsistent description leaves the docs as they were. This notice opens each page and is part
// of the compared text, so changing it makes every stored page stale.
constexpr std::string_view kMadeBy =
    "<!-- Made by zivuder-reference from the programs' own tables (tools/reference/): change those, not this "
    "file. -->\n\n";

// This order sets the order of names and columns on the result codes page. An operation left out
// gets no page, and a page it had before is then reported by check().
std::vector<Operation> operations() {
    return {consultar(),
            registrar_pago(),
            registrar_cancel(),
            registrar_extorno(),
            consultar_desembolso(),
            registrar_desembolso(),
            registrar_extorno_desembolso()};
}

// There is no default case, so compilers that warn about unhandled enumerators can point out a new
// Form. The empty return after the switch serves only values outside the enumeration.
std::string form_name(Form form) {
    switch (form) {
        case Form::text: return "text";
        case Form::digits: return "display digits";
        case Form::amount: return "display digits, 2 implied decimals";
        case Form::date: return "display digits: year, month, day";
    }
    return {};
}

// A table cell: no line end, and a "|" that does not end the cell.
std::string cell(std::string_view text) {
    std::string out;
    for (char c : text) {
        // An unescaped bar would start a new column: "a|b" becomes "a\|b" and stays in one cell.
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// Takes the list by value because it sorts it; the Operation keeps its own order.
std::string field_table(std::vector<FieldDoc> fields, std::string_view use) {
    // Stable, so fields with equal offset and length keep the order in which the operation listed
    // them and the page comes out the same on each run.
    std::stable_sort(fields.begin(), fields.end(), [](const FieldDoc& a, const FieldDoc& b) {
        // A shorter field comes before a longer one at the same offset: (10,4), (6,8), (10,2) sort
        // to (6,8), (10,2), (10,4).
        return a.field.offset != b.field.offset ? a.field.offset < b.field.offset : a.field.length < b.field.length;
    });
    std::ostringstream out;
    out << "| offset | length | field | form | " << use << " |\n|---:|---:|---|---|---|\n";
    for (const FieldDoc& f : fields)
        out << "| " << f.field.offset << " | " << f.field.length << " | " << cell(f.name) << " | " << form_name(f.form)
            << " | " << cell(f.use) << " |\n";
    return out.str();
}

// The codes an operation answers, in order, each with its summary and causes;
// a code without a summary, or a summary without a cause, is an error of the
// operation's reference.
struct Answered {
    std::string_view summary;
    // Points into the Operation's own cause list, so that Operation must outlive this value and
    // its causes must not be changed meanwhile.
    std::vector<const Cause*> causes;
};
// Works in three passes: enter the summaries, attach each cause to its code, then look for codes
// left without a cause. The map sorts by the code's text, which for codes of equal length is also
// their numeric order.
std::map<std::string_view, Answered> answered(const Operation& op) {
    std::map<std::string_view, Answered> codes;
    for (const CodeSummary& c : op.codes) {
        // emplace leaves an existing entry alone and returns false, which is how a second summary
        // for one code is noticed.
        if (!codes.emplace(c.code, Answered{c.summary, {}}).second)
            throw std::runtime_error(std::string(op.name) + ": result code " + std::string(c.code) +
                                     " summed up twice");
    }
    for (const Cause& cause : op.causes) {
        // find is used because operator[] would quietly create an entry with no summary.
        const auto it = codes.find(cause.code);
        if (it == codes.end())
            throw std::runtime_error(std::string(op.name) + ": result code " + std::string(cause.code) +
                                     " has no summary (" + cause.when + ")");
        it->second.causes.push_back(&cause);
    }
    for (const auto& [code, a] : codes) {
        if (a.causes.empty())
            throw std::runtime_error(std::string(op.name) + ": result code " + std::string(code) + " has no cause");
    }
    return codes;
}

std::string operation_page(const Operation& op) {
    std::ostringstream out;
    out << kMadeBy << "# " << op.name << "\n\n" << op.summary << "\n\n";
    out << "Transaction program: `" << op.program << "`. Result code at offset " << op.result_code.offset << ", "
        << op.result_code.length << " digits. Offsets are 0-based, in the " << ZIVUDER_AREA_SIZE
        << "-character request area; what every operation shares (the platform values, one request at a time, "
           "repeats) is in [calling the library](../calling.md).\n\n";
    out << "## Request\n\nThe fields it reads.\n\n" << field_table(op.request, "read as") << "\n";
    out << "## Answer\n\nThe fields it writes; every other byte is answered as it was sent.\n\n"
        << field_table(op.answer, "written") << "\n";
    for (const PartDoc& part : op.parts)
        out << "## " << part.title << "\n\n" << part.where << "\n\n" << field_table(part.fields, "written") << "\n";
    out << "## Result codes\n\n";
    // The headings come out in code order, while the causes under each keep the order in which the
    // operation listed them.
    for (const auto& [code, a] : answered(op)) {
        out << "### \"" << code << "\": " << a.summary << "\n\n";
        for (const Cause* c : a.causes) {
            out << "- " << c->when;
            // The log note is left out when a cause has none, so no empty brackets appear.
            if (!c->log.empty()) out << " (error log: " << c->log << ")";
            out << "\n";
        }
        out << "\n";
    }
    out << "## What it posts, journals and writes\n\n";
    for (const std::string& e : op.effects) out << "- " << e << "\n";
    return out.str();
}

// ops must stay alive and unchanged throughout, because the collected maps hold pointers into its
// operations.
std::string result_codes_page(const std::vector<Operation>& ops) {
    std::ostringstream out;
    out << kMadeBy << "# Result codes by operation\n\n"
        << "Each operation answers a four-digit result code in the request area: ";
    // Joins the names as a sentence: three operations give "A, B and C", with no comma before
    // "and".
    for (std::size_t i = 0; i < ops.size(); ++i)
        out << (i == 0                ? ""
                : i + 1 == ops.size() ? " and "
                                      : ", ")
            << "`" << ops[i].name << "` at offset " << ops[i].result_code.offset;
    out << ". A code means what its operation's page says; the table sums it up.\n\n| code |";
    // Kept parallel to ops, so the maps are read back in the same order as the header's columns.
    std::vector<std::map<std::string_view, Answered>> codes;
    // The union of the codes, each once and sorted; it gives one row per code even when several
    // operations answer it.
    std::set<std::string_view> all;
    for (const Operation& op : ops) {
        out << " [" << op.name << "](operations/" << op.name << ".md) |";
        codes.push_back(answered(op));
        for (const auto& [code, a] : codes.back()) all.insert(code);
    }
    // The separator row needs as many columns as the header: one for the code and one for each
    // operation, so 8 for seven operations.
    out << "\n|---|";
    for (std::size_t i = 0; i < ops.size(); ++i) out << "---|";
    out << "\n";
    for (std::string_view code : all) {
        out << "| \"" << code << "\" |";
        for (const auto& c : codes) {
            // An operation that does not answer this code gets an empty cell, which keeps the
            // later columns in place.
            const auto it = c.find(code);
            out << " " << (it == c.end() ? std::string() : cell(it->second.summary)) << " |";
        }
        out << "\n";
    }
    return out.str();
}

// Every page, by its path under the docs directory.
std::map<fs::path, std::string> pages() {
    std::map<fs::path, std::string> out;
    const std::vector<Operation> ops = operations();
    // Keys are relative to the docs directory, and check() builds keys of the same shape from the
    // directory's entries to recognise pages.
    for (const Operation& op : ops) out[fs::path("operations") / (std::string(op.name) + ".md")] = operation_page(op);
    out["result-codes.md"] = result_codes_page(ops);
    return out;
}

// Reads bytes without line-end translation, matching how write() stores them. A file that cannot
// be opened reads as empty, so callers test for existence first.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only pages in the map are touched; a leftover page of a former operation is not removed here,
// but check() reports it.
int write(const fs::path& docs, const std::map<fs::path, std::string>& made) {
    for (const auto& [path, text] : made) {
        const fs::path file = docs / path;
        fs::create_directories(file.parent_path());
        // A page that is already right is skipped, so its modification time stays and only real
        // changes are printed.
        if (fs::exists(file) && contents(file) == text) continue;
        std::ofstream(file, std::ios::binary) << text;
        std::cout << "wrote " << file.string() << "\n";
    }
    return 0;
}

// Counts differences instead of stopping at the first, so one run names every page that needs
// attention. It changes nothing on disk.
int check(const fs::path& docs, const std::map<fs::path, std::string>& made) {
    int stale = 0;
    for (const auto& [path, text] : made) {
        const fs::path file = docs / path;
        if (!fs::exists(file)) {
            std::cerr << file.string() << " is missing\n";
            ++stale;
        } else if (contents(file) != text) {
            std::cerr << file.string() << " is not what the programs' tables say now\n";
            ++stale;
        }
    }
    // Iterating a missing directory would throw; without this test that would end in status 2
    // instead of the report of missing pages.
    if (fs::is_directory(docs / "operations")) {
        for (const auto& entry : fs::directory_iterator(docs / "operations")) {
            // Any entry whose name is not a generated page counts as stale, including a
            // hand-written file put in this directory.
            if (made.count(fs::path("operations") / entry.path().filename()) == 0) {
                std::cerr << entry.path().string() << " is no operation's page\n";
                ++stale;
            }
        }
    }
    if (stale != 0)
        std::cerr << "zivuder-reference: run `zivuder-reference " << docs.string() << "` to make them again\n";
    return stale == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // With three arguments the first must be --check; anything else falls through to the usage
    // message.
    const bool checking = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !checking) {
        std::cerr << "usage: zivuder-reference [--check] DOCS-DIR\n";
        return 2;
    }
    try {
        // The directory is the last argument in both accepted forms.
        const fs::path docs = argv[argc - 1];
        // Built outside write() and check() so that a throw from answered() comes before any file
        // is created or compared.
        const auto made = pages();
        return checking ? check(docs, made) : write(docs, made);
    } catch (const std::exception& e) {
        // File system errors and inconsistent descriptions both end here with status 2, which
        // keeps them apart from status 1, meaning the pages differ.
        std::cerr << "zivuder-reference: " << e.what() << "\n";
        return 2;
    }
}
