#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/player/PlayerFuzz.h"

// Every committed fuzz input runs through the reader, the scripts and the renderer without a
// fault.
TEST(PlayerFuzz, CorpusReplays) {
    const std::filesystem::path corpus =
        std::filesystem::path(QUILLO_SOURCE_DIR) / "fuzz/player/corpus";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        FuzzPlayer(bytes.data(), bytes.size());
        ++files;
    }
    EXPECT_GT(files, 0u) << "the corpus is missing";
}
