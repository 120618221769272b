// The appends where the system refuses positioned append writes (a kernel
// older than 4.16, or a sandbox that filters the call): this program
// stands in for such a system by answering pwritev2 with ENOSYS. The library
// must go on with plain writes and still refuse what is not a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "corvella.h"
#include "session_harness.h"

namespace {
int g_refused_calls = 0;
}  // namespace

// Seen by the library in place of the C library's own.
extern "C" ssize_t pwritev2(int, const struct iovec*, int, off_t, int) {
    ++g_refused_calls;
    errno = ENOSYS;
    return -1;
}

namespace robustness {
namespace {

namespace fs = std::filesystem;

int32_t WriteItem(int number) {
    const std::string description = "Item " + std::to_string(number);
    return Registro5020(description.c_str(), kKnownNcm, "ITEM-1", "", "UN", "10,00", "5,00", "50,00");
}

TEST(PlainWrites, EveryLineIsWrittenAndAFifoIsStillRefused) {
#if !defined(RWF_APPEND)
    GTEST_SKIP() << "this C library has no positioned append writes: the library never tries them";
#endif
    SessionDirectories dirs;
    MessageCapture messages;
    ASSERT_EQ(Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()), 0);
    ASSERT_EQ(Registro0000("58297038000239", "Contribuinte", "1.0"), 0);
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(WriteItem(i), 0);
    EXPECT_GT(g_refused_calls, 0) << "the library did not try the positioned write";
    std::vector<std::string> lines = SplitLines(ReadFile(dirs.Fci()).value_or(""));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].rfind("|5020|Item 3|", 0), 0u) << lines[3];

    // The FCI file swapped for a FIFO with a reader, after its first appends.
    const std::string before = ReadFile(dirs.Fci()).value_or("");
    fs::rename(dirs.Fci(), dirs.root.path() / "kept.txt");
    ASSERT_EQ(mkfifo(dirs.Fci().c_str(), 0666), 0);
    const int reader = open(dirs.Fci().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(WriteItem(4), -1);
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "a line went into the FIFO";
    close(reader);
    EXPECT_EQ(messages.Take().front(), WriteFailedMessage(dirs.Fci()));

    fs::remove(dirs.Fci());
    fs::rename(dirs.root.path() / "kept.txt", dirs.Fci());
    EXPECT_EQ(WriteItem(5), 0);
    lines = SplitLines(ReadFile(dirs.Fci()).value_or(""));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4].rfind("|5020|Item 5|", 0), 0u) << lines[4];
    Finaliza_FCI();
}

}  // namespace
}  // namespace robustness
