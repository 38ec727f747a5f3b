// Zivuder.dll as a channel application uses it: loaded by file name, an
// operation found by its plain name and called with the standard convention.
// Runs on Windows (or Wine), where "c:\" is the machine's own drive C.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
