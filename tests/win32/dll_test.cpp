// Zivuder.dll as a channel application uses it: loaded by file name, an
// operation found by its plain name and called with the standard convention.
// Runs on Windows (or Wine), where "c:\" is the machine's own drive C.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Operation = int32_t(__stdcall*)(void* area);

constexpr const char* kMarker = "c:\\zivuder.pista";
constexpr const char* kInput = "c:\\Zivuder-Input.Txt";
constexpr const char* kOutput = "c:\\Zivuder-Output.Txt";

bool exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

std::string contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ZivuderDll : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryA("Zivuder.dll");
        ASSERT_NE(module_, nullptr) << "Zivuder.dll could not be loaded, error " << GetLastError();
        FARPROC entry = GetProcAddress(module_, "RegistrarPago");
        ASSERT_NE(entry, nullptr);
        registrar_pago_ = reinterpret_cast<Operation>(reinterpret_cast<void*>(entry));
        DeleteFileA(kInput);
        DeleteFileA(kOutput);
    }
    void TearDown() override {
        DeleteFileA(kMarker);
        DeleteFileA(kInput);
        DeleteFileA(kOutput);
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // A payment request whose bytes past the head are not spaces, so the
    // trace shows that only the head is copied.
    static std::string request() {
        std::string area(8000, 'x');
        area.replace(0, 46, "0000010200PAGO-DE-CUOTA-POR-LA-DLL-DE-WINDOWS.");
        return area;
    }

    HMODULE module_ = nullptr;
    Operation registrar_pago_ = nullptr;
};

TEST_F(ZivuderDll, RegistrarPagoWritesBothTracesWhileTheMarkerExists) {
    { std::ofstream(kMarker, std::ios::binary); }
    std::string area = request();
    registrar_pago_(area.data());

    // The first 46 bytes of the request, spaces to 8000, the line end.
    std::string record = request().substr(0, 46) + std::string(7954, ' ') + "\r\n";
    for (const char* trace : {kInput, kOutput}) {
        std::string written = contents(trace);
        EXPECT_EQ(written.size(), record.size()) << trace;
        EXPECT_TRUE(written == record) << trace << " holds another record";
    }
}

TEST_F(ZivuderDll, RegistrarPagoWritesNoTraceWithoutTheMarker) {
    DeleteFileA(kMarker);
    std::string area = request();
    registrar_pago_(area.data());

    EXPECT_FALSE(exists(kInput));
    EXPECT_FALSE(exists(kOutput));
}

// The module entry, plain cdecl, answers the value of the last operation,
// whichever it was.
TEST_F(ZivuderDll, ModuleEntryAnswersTheLastOperationsValue) {
    FARPROC cancel = GetProcAddress(module_, "RegistrarCancel");
    ASSERT_NE(cancel, nullptr);
    const Operation operations[] = {registrar_pago_, reinterpret_cast<Operation>(reinterpret_cast<void*>(cancel))};
    for (Operation operation : operations) {
        std::string area = request();
        const int32_t value = operation(area.data());
        for (const char* name : {"Zivuder", "ZIVUDER"}) {
            FARPROC entry = GetProcAddress(module_, name);
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(reinterpret_cast<int32_t (*)()>(reinterpret_cast<void*>(entry))(), value) << name;
        }
    }
}

// ---- a disbursement through the DLL ------------------------------------------------------

// A suite routine called as the programs call it: cdecl, one pointer per parameter.
template <std::size_t... I>
int32_t invoke(FARPROC entry, void* const* p, std::index_sequence<I...>) {
    using Entry = int32_t (*)(decltype((void)I, static_cast<void*>(nullptr))...);
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(entry))(p[I]...);
}
int32_t call_routine(FARPROC entry, const std::vector<void*>& p) {
    switch (p.size()) {
        case 7: return invoke(entry, p.data(), std::make_index_sequence<7>{});
        case 8: return invoke(entry, p.data(), std::make_index_sequence<8>{});
        case 9: return invoke(entry, p.data(), std::make_index_sequence<9>{});
        case 18: return invoke(entry, p.data(), std::make_index_sequence<18>{});
        case 24: return invoke(entry, p.data(), std::make_index_sequence<24>{});
        default: return -1;
    }
}

// Text put at an offset of a record of spaces.
std::string record(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> fields) {
    std::string r(size, ' ');
    for (const auto& [offset, text] : fields) r.replace(offset, text.size(), text);
    return r;
}

class ZivuderDllDisbursement : public ZivuderDll {
protected:
    // Inserts one record through the stand-in suite's record routine, which
    // takes `key_areas` key areas: the suite's store is the one the DLL's
    // operations reach, the module being loaded once per process.
    void insert(const char* routine, std::size_t key_areas, std::string data) {
        HMODULE suite = LoadLibraryA("vornsuite.dll");
        ASSERT_NE(suite, nullptr);
        FARPROC entry = GetProcAddress(suite, routine);
        ASSERT_NE(entry, nullptr) << routine;
        std::string common(250542, ' '), key(200, ' ');
        char access[] = "00002", status[] = "       ", key_number[] = "0000", signed_field[] = "000";
        std::vector<void*> p = {common.data(), access, data.data()};
        for (std::size_t k = 0; k < key_areas; ++k) p.push_back(key.data());
        p.insert(p.end(), {status, key_number, signed_field});
        call_routine(entry, p);
        const std::string answered(status, 7);
        EXPECT_TRUE(answered == "0000000" || answered == "0000005") << routine << " " << answered;
        FreeLibrary(suite);
    }

    // A client with a loan of 10,000.00 in dollars under credit 000000123456.
    void seed() {
        insert("OCLIA01", 12,
               record(894, {{0, "000100000007"},
                            {16, "PEREZ GOMEZ JUAN"},
                            {396, "01"},
                            {398, "40112233"},
                            {460, "00150"},
                            {592, "ABCD"}}));
        insert("OCLIA12", 1, record(468, {{0, "000100150"}, {39, "02"}, {41, "01"}}));
        insert("OCREA38", 18,
               record(358, {{0, "000100000007000100010002000003"},
                            {30, "001"},
                            {49, std::string("\0\0\0\0\x10\0\0\x0c", 8)},
                            {57, "20240101"}}));
        insert("OCREA378", 1, record(62, {{0, "0001000000070100010002000003000000123456"}}));
        insert("OPERA01", 2, record(121, {{0, "000109910"}, {34, "00405"}, {66, "7"}}));
        for (const char* channel : {"Opera85", "Opera86"})
            insert(channel, 1, record(44, {{0, "0001001800000000"}, {16, "00000018"}}));
        insert("SCONA05", 1, record(504, {{0, "0001018"}, {7, "CAJA CANAL KZV"}, {72, "018"}}));
    }

    Operation operation(const char* name) {
        FARPROC entry = GetProcAddress(module_, name);
        EXPECT_NE(entry, nullptr) << name;
        return reinterpret_cast<Operation>(reinterpret_cast<void*>(entry));
    }
    static std::string request(const char* message_type) {
        std::string area(8000, ' ');
        area.replace(0, 52, std::string("000001") + message_type + "CREDITO-000000123456          0018" + "44444848");
        area.replace(80, 16, "2000000000150000");
        area.replace(270, 4, "0000");
        return area;
    }
};

TEST_F(ZivuderDllDisbursement, InquiresDisbursesAndInquiresAgain) {
    seed();
    std::string area = request("0100");
    operation("ConsultarDesembolso")(area.data());
    EXPECT_EQ(area.substr(6, 4), "0101");
    EXPECT_EQ(area.substr(34, 4), "0000");
    const std::string available = area.substr(81, 15);

    area = request("0600");
    operation("RegistrarDesembolso")(area.data());
    EXPECT_EQ(area.substr(6, 4), "0606");
    EXPECT_EQ(area.substr(34, 4), "0000");
    EXPECT_EQ(area.substr(81, 15), "000000000150000");  // the amount as sent

    area = request("0100");
    operation("ConsultarDesembolso")(area.data());
    EXPECT_EQ(area.substr(34, 4), "0000");
    EXPECT_EQ(std::stoll(available) - std::stoll(area.substr(81, 15)), 150000);
}

}  // namespace
