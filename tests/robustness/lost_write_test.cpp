// A write that a network file system reports lost only when the file is
// closed: the append is taken back when the file still ends with it, and the
// lines before it are never touched. This program stands in for such a file
// system by failing the close of FCI.txt when asked to.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

#include "corvella.h"
#include "session_harness.h"

namespace {

enum class CloseFault { None, Lost, LostAndFileChanged };
CloseFault g_fault = CloseFault::None;

bool IsFciFile(int descriptor) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    return std::string(target, static_cast<std::size_t>(length)).ends_with("/FCI.txt");
}

}  // namespace

// Seen by the library in place of the C library's own.
extern "C" int close(int descriptor) {
    const CloseFault fault =
        IsFciFile(descriptor) ? std::exchange(g_fault, CloseFault::None) : CloseFault::None;
    if (fault == CloseFault::LostAndFileChanged) {
        // Someone else's bytes at the end: the file does not end with the append.
        static const char kOther[] = "other\r\n";
        if (write(descriptor, kOther, sizeof kOther - 1) != static_cast<ssize_t>(sizeof kOther - 1))
            return -1;
    }
    const long result = syscall(SYS_close, descriptor);
    if (fault == CloseFault::None) return static_cast<int>(result);
    errno = EIO;
    return -1;
}

namespace robustness {
namespace {

int32_t WriteItem(const char* description) {
    return Registro5020(description, kKnownNcm, "ITEM-1", "", "UN", "10,00", "5,00", "50,00");
}

TEST(LostWrite, AppendIsTakenBackOnlyWhereTheFileEndsWithIt) {
    SessionDirectories dirs;
    MessageCapture messages;
    ASSERT_EQ(Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()), 0);
    ASSERT_EQ(Registro0000("58297038000239", "Contribuinte", "1.0"), 0);
    const std::string opening = ReadFile(dirs.Fci()).value_or("");

    g_fault = CloseFault::Lost;
    EXPECT_EQ(WriteItem("Perdido"), -1);
    EXPECT_EQ(ReadFile(dirs.Fci()), opening) << "the lost line was not taken back";
    EXPECT_EQ(messages.Take().front(), WriteFailedMessage(dirs.Fci()));

    g_fault = CloseFault::LostAndFileChanged;
    EXPECT_EQ(WriteItem("Perdido de novo"), -1);
    const std::string after = ReadFile(dirs.Fci()).value_or("");
    EXPECT_EQ(after.substr(0, opening.size()), opening) << "an earlier line was cut";
    EXPECT_TRUE(after.ends_with("other\r\n")) << "bytes that are not the append were cut";
    messages.Take();

    EXPECT_EQ(g_fault, CloseFault::None) << "the close of FCI.txt was never seen";
    Finaliza_FCI();
}

}  // namespace
}  // namespace robustness
