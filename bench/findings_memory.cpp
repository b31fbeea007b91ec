// Peak memory of a result that receives many findings: only 400 stay in memory, the
// rest goes to the spool file, so 10,000 and 200,000 findings should cost about the same.
// Each count runs in its own child process so that its peak is its own. With --xlsx each
// result is also written as a workbook (outputs/xlsx_workbook.h), every finding streamed from
// the spool into it, so that the peak shows what the workbook adds.
//
//   build/bench/findings_memory [--xlsx] [count ...]

#include "model/result.h"
#include "outputs/xlsx_workbook.h"
#include "platform/temp_folder.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void fill(long count, bool workbook) {
    veltrona::model::FileResult result("/tmp/bench.xml");
    for (long i = 0; i < count; ++i) {
        result.add(veltrona::model::finding::KONTRAHENT_BEZ_POWIAZANIA,
                   "T_1='K" + std::to_string(i) +
                       "' nie wystepuje w zadnym D_3 dziennika; zweryfikuj, czy identyfikator kontrahenta jest "
                       "prawidlowy.",
                   {.line = i + 10, .field_path = "Kontrahent → T_1"});
    }
    long read_back = 0;
    auto reader = result.iter_all_issues();
    while (reader.next()) ++read_back;
    if (read_back != count) std::abort();
    if (!workbook) return;
    const auto path = veltrona::platform::temporary_folder() / ("findings_memory_" + std::to_string(getpid()) + ".xlsx");
    veltrona::outputs::write_xlsx_workbook({std::cref(result)}, {.started = std::chrono::system_clock::now()}, path);
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> counts;
    bool workbook = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--xlsx") workbook = true;
        else counts.push_back(std::atol(argv[i]));
    }
    if (counts.empty()) counts = {10000, 200000};
    std::printf("%12s %14s %10s\n", "findings", "peak memory", "seconds");
    for (long count : counts) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        pid_t child = fork();
        if (child == 0) {
            auto start = std::chrono::steady_clock::now();
            fill(count, workbook);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            long values[2] = {peak_kib(), static_cast<long>(seconds * 1e6)};
            if (write(pipe_fds[1], values, sizeof values) != sizeof values) _exit(1);
            _exit(0);
        }
        close(pipe_fds[1]);
        long values[2] = {0, 0};
        if (read(pipe_fds[0], values, sizeof values) != sizeof values) return 1;
        close(pipe_fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::printf("%12ld %10.1f MiB %10.2f\n", count, values[0] / 1024.0, values[1] / 1e6);
    }
    return 0;
}
