// Feeds every file below the given folders (or the given files) to the fuzz target once, so
// the seed corpus of each target runs as an ordinary test with any compiler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

static void runOne(const fs::path& p, int& count) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++count;
}

int main(int argc, char** argv) {
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        if (!fs::exists(p)) {
            std::fprintf(stderr, "non trovato: %s\n", argv[i]);
            return 1;
        }
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    runOne(e.path(), count);
        } else {
            runOne(p, count);
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "nessun file di prova trovato\n");
        return 1;
    }
    std::printf("%d file di prova eseguiti\n", count);
    return 0;
}
