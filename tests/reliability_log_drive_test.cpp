// A file name whose drive is not a letter names no file: the payment's error
// log under a log drive the suite left blank (or filled with anything but a
// letter) is not written anywhere, neither under the drive root nor in the
// process's working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/payment_fixture.h"

namespace zivuder {
namespace {

std::set<std::string> entries(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(directory)) names.insert(e.path().string());
    return names;
}

// Error logs that landed in the working directory under their whole Windows name.
int stray_logs() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
        if (e.path().filename().string().find("Vorn-Pago-KZV-") != std::string::npos) ++n;
    return n;
}

class LogDriveTest : public testing::PaymentTest {};

TEST_F(LogDriveTest, NameWithoutADriveLetterNamesNoFile) {
    for (const char* name : {" :\\vorn\\sistemas\\log\\Vorn-Pago-KZV-1", "1:\\trace.txt", "::x", "\xFF:\\x"}) {
        EXPECT_EQ(rt::host_path(name), "") << name;
        rt::LineFile file;
        file.open_output(name);
        EXPECT_STREQ(file.status(), "30") << name;
        EXPECT_NE(rt::check_file_exist(name_field(name).data(), nullptr), 0) << name;
    }
}

TEST_F(LogDriveTest, RefusedPaymentUnderALogDriveThatIsNotALetterLeavesNoLog) {
    const int stray = stray_logs();
    const std::set<std::string> under_root = entries(root_);
    for (const char* drive : {" ", "1", "%"}) {
        suite().settings().log_drive = drive;
        area_ = request();
        area().put(request::payment_reference, "REF-0000000000999999");  // not registered: logged
        pay();
        EXPECT_EQ(result_code(), "0005") << drive;
    }
    EXPECT_EQ(stray_logs(), stray);
    EXPECT_EQ(entries(root_), under_root);
}

}  // namespace
}  // namespace zivuder
