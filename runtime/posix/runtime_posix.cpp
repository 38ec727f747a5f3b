// The POSIX side of the runtime: dlopen and the ELF dynamic symbol tables for
// names, stdio for line-sequential files, localtime_r for the clock.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "runtime/platform.h"

namespace zivuder::rt::platform {
namespace {

using Visit = std::function<void(std::string_view)>;

// The loader relocates the dynamic section's addresses in place on most
// targets but not all (nor in the vDSO): an address below the base is still
// relative to it.
template <class T>
const T* address(ElfW(Addr) base, ElfW(Addr) value) {
    // With a base of 0x7f0000000000, a value of 0x2f0 is still an offset and gets the base added,
    // while 0x7f00000002f0 is already absolute and stays as it is.
    return reinterpret_cast<const T*>(value < base ? base + value : value);
}

// Number of symbols of a GNU hash table: one past the highest symbol index
// reachable from any bucket.
std::size_t gnu_hash_symbol_count(const std::uint32_t* table) {
    const std::uint32_t buckets = table[0];
    const std::uint32_t symbol_offset = table[1];
    const std::uint32_t bloom_size = table[2];
    // The four header words are followed by the bloom filter, whose words are address-sized rather
    // than 32-bit; with a bloom size of 2 the buckets start 16 bytes after the header on a 64-bit
    // target.
    const auto* bucket =
        reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(table + 4) + bloom_size);
    const std::uint32_t* chain = bucket + buckets;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < buckets; ++i) last = bucket[i] > last ? bucket[i] : last;
    // No bucket leads to a hashed symbol, so only the unhashed ones before the offset are counted.
    if (last < symbol_offset) return symbol_offset;
    while ((chain[last - symbol_offset] & 1U) == 0) ++last;
    // A set low bit in a chain word ends its chain, so walking on from the highest chain start
    // reaches the last symbol. With offset 5 and highest start 9, an even chain[4] and an odd
    // chain[5] leave last at 10 and give 11.
    return last + 1;
}

// Visits the defined, exported symbols of one loaded object from its dynamic
// section.
void visit_dynamic(ElfW(Addr) base, const ElfW(Dyn) * dynamic, const Visit& visit) {
    if (dynamic == nullptr) return;
    const ElfW(Sym)* symbols = nullptr;
    const char* strings = nullptr;
    std::size_t count = 0;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
            case DT_SYMTAB: symbols = address<ElfW(Sym)>(base, d->d_un.d_ptr); break;
            case DT_STRTAB: strings = address<char>(base, d->d_un.d_ptr); break;
            // The second word of this table is its chain count, which equals the number of
            // symbols. It wins over the GNU table whichever entry comes first.
            case DT_HASH: count = address<std::uint32_t>(base, d->d_un.d_ptr)[1]; break;
            case DT_GNU_HASH:
                if (count == 0) count = gnu_hash_symbol_count(address<std::uint32_t>(base, d->d_un.d_ptr));
                break;
            default: break;
        }
    }
    if (symbols == nullptr || strings == nullptr) return;
    // Entry 0 is the reserved null symbol. Without a hash table the count stays 0 and nothing is
    // visited.
    for (std::size_t i = 1; i < count; ++i) {
        const ElfW(Sym)& s = symbols[i];
        const unsigned bind = ELF64_ST_BIND(s.st_info);
        const unsigned type = ELF64_ST_TYPE(s.st_info);
        if (s.st_shndx == SHN_UNDEF || s.st_name == 0) continue;
        if (bind != STB_GLOBAL && bind != STB_WEAK) continue;
        if (type != STT_FUNC && type != STT_OBJECT) continue;
        if (ELF64_ST_VISIBILITY(s.st_other) != STV_DEFAULT) continue;
        visit(strings + s.st_name);
    }
}

const ElfW(Dyn) * dynamic_of(const dl_phdr_info* info) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC) {
            // Program header addresses are relative to where the object was loaded.
            return reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        }
    }
    return nullptr;
}

// Returning 0 keeps dl_iterate_phdr going; another value would end the walk at this object.
int visit_object(dl_phdr_info* info, std::size_t, void* data) {
    visit_dynamic(info->dlpi_addr, dynamic_of(info), *static_cast<const Visit*>(data));
    return 0;
}

char lower_char(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Exists only for its address, which dladdr traces back to the file holding this code.
void library_directory_anchor() {}

}  // namespace

// Binding everything now makes an unresolved function fail the load instead of a later call, and
// local scope keeps the module's names out of find_global_symbol.
Module load_module(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* find_symbol(Module module, const char* name) { return dlsym(module, name); }

void for_each_export(Module module, const Visit& visit) {
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return;
    visit_dynamic(map->l_addr, map->l_ld, visit);
}

void* find_global_symbol(const char* name) { return dlsym(RTLD_DEFAULT, name); }

// The cast only fits the callback's void pointer; visit_object turns it back to const before use.
void for_each_global_export(const Visit& visit) { dl_iterate_phdr(visit_object, const_cast<Visit*>(&visit)); }

std::vector<std::string> module_candidates(std::string_view file_name, const std::string& directory) {
    const std::string prefix = directory.empty() ? std::string() : directory + "/";
    std::vector<std::string> paths{prefix + std::string(file_name)};
    constexpr std::string_view dll = ".dll";
    if (file_name.size() > dll.size()) {
        // "OCREA38.dll" in "/opt/x" yields "/opt/x/OCREA38.dll", then "/opt/x/libocrea38.so". The
        // suffix matches in either case; other names get the exact path alone.
        const std::string_view stem = file_name.substr(0, file_name.size() - dll.size());
        std::string suffix(file_name.substr(stem.size()));
        for (char& c : suffix) c = lower_char(c);
        if (suffix == dll) {
            std::string so = prefix + "lib";
            for (char c : stem) so += lower_char(c);
            paths.push_back(so + ".so");
        }
    }
    return paths;
}

std::string library_directory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&library_directory_anchor), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const std::string file(info.dli_fname);
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    // The root keeps its slash, because cutting there would give the empty string that means
    // unknown.
    return slash == 0 ? "/" : file.substr(0, slash);
}

bool file_exists(const std::string& path, std::uint64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (size != nullptr) *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// A file is its descriptor, one up so that descriptor 0 is not a null handle.
File open_output(const std::string& path) {
    // Without O_TRUNC the old content stays until close sets the length.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : reinterpret_cast<File>(static_cast<std::intptr_t>(fd) + 1);
}

namespace {
int descriptor(File file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file) - 1); }
}  // namespace

bool write_record(File file, const char* data, std::size_t length, std::string_view end) {
    // Record and line end go out in one gathered write; writev only reads the buffers, so casting
    // away const is harmless.
    iovec pieces[2] = {{const_cast<char*>(data), length}, {const_cast<char*>(end.data()), end.size()}};
    iovec* next = pieces;
    int left = 2;
    while (left > 0) {
        const ssize_t written = ::writev(descriptor(file), next, left);
        if (written < 0 && errno == EINTR) continue;
        // Zero progress counts as failure, otherwise the loop might never end.
        if (written <= 0) return false;
        auto done = static_cast<std::size_t>(written);
        // After a short write, finished pieces are dropped and the current one is advanced: 60 of
        // 100 bytes leaves 40 plus the line end, exactly 100 leaves the line end alone.
        while (left > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return true;
}

bool close(File file, std::uint64_t length) {
    const int fd = descriptor(file);
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // A file that held 500 bytes and was rewritten with 101 is cut to 101, so the caller must pass
    // the total it wrote.
    if (ok && static_cast<std::uint64_t>(st.st_size) != length) ok = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    // The descriptor is closed first in the expression, so an earlier failure cannot skip it.
    return ::close(fd) == 0 && ok;
}

std::string_view line_end() { return "\n"; }

bool maps_drive_names() { return true; }

LocalTime local_time() {
    // One clock reading supplies both the seconds and the hundredths, so they cannot straddle a
    // second.
    timeval now{};
    ::gettimeofday(&now, nullptr);
    std::tm tm{};
    const std::time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &tm);
    // tm counts years from 1900 and months from 0; 999999 microseconds become 99 hundredths.
    return LocalTime{tm.tm_year + 1900,
                     tm.tm_mon + 1,
                     tm.tm_mday,
                     tm.tm_hour,
                     tm.tm_min,
                     tm.tm_sec,
                     static_cast<int>(now.tv_usec / 10000)};
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // Building a string from a null pointer is undefined, hence the test; a setting that is
    // present but empty looks the same as an unset one.
    return value == nullptr ? std::string() : std::string(value);
}

// Exit handlers and static destructors run first. A waiting parent normally sees only the low 8
// bits, so 256 reads as 0.
void exit_process(int32_t value) { std::exit(value); }

}  // namespace zivuder::rt::platform
