// Several host threads calling the library at once: writers, validators and
// reference lookups. Calls are serialised, so every one runs in full: each
// accepted item is one whole line, and the counts match the file. Run under
// ThreadSanitizer by the tsan preset.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "corvella.h"
#include "session_harness.h"

namespace robustness {
namespace {

namespace fs = std::filesystem;

constexpr int kWriterThreads = 4;
constexpr int kItemsPerThread = 150;

std::string Description(int thread, int item) {
    return "Item " + std::to_string(thread) + "-" + std::to_string(item) + " parafuso";
}

TEST(Threads, WritersValidatorsAndLookupsRunOneAtATime) {
    SessionDirectories dirs;
    MessageCapture messages;
    ASSERT_EQ(Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()), 0);
    ASSERT_EQ(Registro0000("58297038000239", "Contribuinte", "1.0"), 0);

    std::atomic<bool> writing{true};
    std::atomic<int> refused{0}, wrong_answers{0};
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kWriterThreads; ++thread) {
        writers.emplace_back([thread, &refused] {
            for (int item = 0; item < kItemsPerThread; ++item) {
                const std::string description = Description(thread, item);
                // A long unit draws an observation: the error file is written too.
                const char* unit = item % 10 == 0 ? "UNIDADES" : "UN";
                if (Registro5020(description.c_str(), kKnownNcm, "COD", "7891234567895", unit, "10,00",
                                 "5,00", "50,00") != 0) {
                    ++refused;
                }
            }
        });
    }
    std::thread checker([&] {
        const std::string known = std::string(kKnownNcm) + "|";
        while (writing) {
            if (vCOD_NCM(known.c_str()) != 1 || vCOD_NCM("00000000|") != 0) ++wrong_answers;
            if (vCNPJ("58297038000239") != 1 || vUF("XX") != 0) ++wrong_answers;
        }
    });
    std::thread table_writer([&] {
        // The tables replaced (same codes, a new file renamed into place)
        // while lookups read them: the cache reloads under other threads.
        const fs::path staging = dirs.root.path() / "staging";
        fs::create_directory(staging);
        for (int round = 0; round < 20 && writing; ++round) {
            WriteReferenceFiles(staging);
            for (const char* name : {"cfop.res", "municipio.res", "ncm.res", "pais.res"}) {
                fs::rename(staging / name, dirs.input / name);
            }
            std::this_thread::yield();
        }
    });
    for (std::thread& writer : writers) writer.join();
    writing = false;
    checker.join();
    table_writer.join();
    Finaliza_FCI();

    EXPECT_EQ(refused, 0);
    EXPECT_EQ(wrong_answers, 0);
    EXPECT_EQ(messages.Take(), std::vector<std::string>{});
    const std::vector<std::string> lines = SplitLines(ReadFile(dirs.Fci()).value_or(""));
    ASSERT_EQ(lines.size(), 1u + kWriterThreads * kItemsPerThread);
    std::set<std::string> descriptions;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        ASSERT_EQ(line.rfind("|5020|", 0), 0u) << line;
        ASSERT_TRUE(line.ends_with("|10,00|5,00|50,00|")) << line;
        descriptions.insert(line.substr(6, line.find('|', 6) - 6));
    }
    for (int thread = 0; thread < kWriterThreads; ++thread) {
        for (int item = 0; item < kItemsPerThread; ++item) {
            EXPECT_EQ(descriptions.count(Description(thread, item)), 1u) << Description(thread, item);
        }
    }
    const auto rows = ParseStatistics(ReadFile(dirs.Log()).value_or(""));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->at("5020").ok, kWriterThreads * kItemsPerThread);
    EXPECT_EQ(rows->at("5020").observed, kWriterThreads * kItemsPerThread / 10);
    // Every observed item has its whole entry.
    const std::string errors = ReadFile(dirs.Errors()).value_or("");
    std::size_t entries = 0;
    for (std::size_t at = 0; (at = errors.find(" REGISTRO 5020\r\n", at)) != std::string::npos; ++at)
        ++entries;
    EXPECT_EQ(entries, static_cast<std::size_t>(kWriterThreads * kItemsPerThread / 10));
}

}  // namespace
}  // namespace robustness
