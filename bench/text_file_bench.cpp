// The livery scan reads thousands of aircraft.cfg files, many of them UTF-16
// with CR LF lines; this measures that reader on one 5 MB UTF-16LE file.
#include "core/encoding.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps two runs at once from writing the same file; the caller removes
// it.
fs::path lf_makeUtf16File() {
    const fs::path path =
        fs::temp_directory_path() / ("orvl-bench-utf16-" + std::to_string(::getpid()) + ".cfg");
    std::string bytes = "\xFF\xFE";
    const std::u16string line = u"title=Airbus A320 Neo Lufthansa D-AINA \u00e4\u00f6\u00fc [fltsim.12]\r\n";
    // The size is tested before each whole line, so the file ends on a complete one. A line is 56
    // characters or 112 bytes, so 46,812 of them and the 2-byte mark give 5,242,946 bytes.
    while (bytes.size() < 5 * 1024 * 1024) {
        for (char16_t c : line) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_readTextFileUtf8_Utf16Le5MB(benchmark::State& state) {
    const fs::path path = lf_makeUtf16File();
    const auto size = fs::file_size(path);
    for (auto _ : state) {
        // A fresh vector per pass puts its allocation and release inside the measured time, along
        // with the encoding detection.
        std::vector<std::string> lines;
        const bool ok = gf_readTextFileUtf8(gf_detectEncoding(path), path, lines);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    fs::remove(path);
}
BENCHMARK(BM_readTextFileUtf8_Utf16Le5MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
