// The cost of one ordinary log line, now that the log hands its lines to the
// file within a quarter of a second and writes them out when the process
// crashes. Beside it, as baselines of the same 90-byte line: a stream with
// the library's buffer that is never flushed (what the log did before: fast,
// but a crash lost the buffer and a user opening Log.txt saw nothing for
// minutes), and a stream flushed after every line (the simple way to have
// every line on disk at once: one system call per line). The threaded runs
// show the cost under the log's one mutex when four threads log at once.
#include "core/log.h"
#include "support/test_folders.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

const std::string kLine(90, 'x');

test::TestFolders& lf_folders() {
    static test::TestFolders folders;
    return folders;
}

void BM_LogLine(benchmark::State& state) {
    lf_folders();
    if (state.thread_index() == 0)
        gf_openLog();
    for (auto _ : state)
        gf_logLine(kLine);
    if (state.thread_index() == 0)
        gf_closeLog();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLine)->Threads(1)->Threads(4)->UseRealTime();

void BM_BufferedStreamNeverFlushed(benchmark::State& state) {
    lf_folders();
    std::ofstream out("baseline.txt", std::ios::binary | std::ios::trunc);
    for (auto _ : state)
        out << kLine << "\r\n";
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BufferedStreamNeverFlushed);

void BM_StreamFlushedEveryLine(benchmark::State& state) {
    lf_folders();
    std::ofstream out("baseline.txt", std::ios::binary | std::ios::trunc);
    for (auto _ : state) {
        out << kLine << "\r\n";
        out.flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StreamFlushedEveryLine);

} // namespace

BENCHMARK_MAIN();
