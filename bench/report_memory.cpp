// Peak memory and writing speed of the HTML report for a result whose findings and
// reconciliation rows are mostly spooled. The report streams them, so 10,000 and
// 1,000,000 findings should reach about the same peak. Each case runs in its own child
// process so that its peak is its own; the report goes to a temporary folder and is removed.
//
//   build/bench/report_memory [findings ...]     (rows = findings / 10)

#include "outputs/report.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using veltrona::model::FileResult;
using veltrona::model::Json;

// Travels from child to parent as raw bytes through a pipe, so it may hold plain values only; a
// string or vector member would arrive as a pointer into the other process.
struct Figures {
    long peak_before_kib = 0;  // after the result was filled, before the report
    long peak_kib = 0;         // after the report
    long long report_bytes = 0;
    double seconds = 0;
};

// ru_maxrss is a high-water mark, in KiB on Linux: it never falls when memory is freed, which is
// why each case needs a process of its own.
long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The running number goes into each message, path and line, so no two findings are alike.
FileResult filled_result(long findings, long rows) {
    FileResult result("/dane/ksiegi_2024.xml", "/schematy/Schemat_JPK_KR_PD(1)_v1-1.xsd");
    result.size_bytes = 734003200;
    result.xml_valid = true;
    result.xsd_valid = false;
    result.audit.emplace();
    for (long i = 1; i <= findings; ++i) {
        result.add(veltrona::model::finding::NIEZGODNE_Z_XSD,
                   "Pole Z_4 zapisu nr " + std::to_string(i) +
                       " ma niepoprawny format kwoty; oczekiwano liczby z kropką dziesiętną.",
                   {.line = i + 20, .column = 9,
                    .path = "/tns:JPK/tns:Dziennik[" + std::to_string(i) + "]/tns:KontoZapis[1]/tns:Z_4",
                    .field_path = "Dziennik → KontoZapis → Z_4", .field_value = "12,50"});
    }
    // The amounts agree with each other: 1250.00 - 1200.50 = 49.50.
    for (long i = 1; i <= rows; ++i) {
        result.add_reconciliation({.account = "201-" + std::to_string(i),
                                   .test = "ZOiS / KontoZapis",
                                   .field = "S_6",
                                   .in_file = "1250.00",
                                   .computed = "1200.50",
                                   .difference = "49.50",
                                   .line = i + 100});
    }
    return result;
}

// Reads the peak once after filling and once after the report. As the peak can't fall, equal
// figures mean that the report needed no more than filling did, and a difference is what it added
// on top.
Figures run_case(long findings, long rows, const fs::path& folder) {
    std::vector<FileResult> results;
    results.push_back(filled_result(findings, rows));
    Figures figures;
    figures.peak_before_kib = peak_kib();
    auto start = std::chrono::steady_clock::now();
    auto paths = veltrona::outputs::write_reports(results, folder / "raport.html");
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.peak_kib = peak_kib();
    // The size has to be read before the file is removed, as file_size throws for a missing file.
    figures.report_bytes = static_cast<long long>(fs::file_size(paths.at("html")));
    fs::remove(paths.at("html"));
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> counts = {10000, 1000000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
    }
    std::string pattern = (fs::temp_directory_path() / "veltrona-report-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string and folder
    // can be set only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    fs::path folder = pattern;

    std::printf("%10s %8s %16s %12s %11s %9s %8s\n", "findings", "rows", "peak before", "peak after", "report",
                "seconds", "MB/s");
    for (long count : counts) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return 1;
        pid_t child = fork();
        if (child == 0) {
            Figures figures = run_case(count, count / 10, folder);
            if (write(pipe_fds[1], &figures, sizeof figures) != sizeof figures) _exit(1);
            // _exit skips the flushing of stdio buffers. The child inherits any table text the
            // parent hasn't written out yet, and a normal exit would print it a second time.
            _exit(0);
        }
        // The parent has to close its copy of the write end; otherwise read would wait forever
        // when a child dies without sending its figures. With it closed, read returns 0 and got
        // becomes false.
        close(pipe_fds[1]);
        Figures figures;
        bool got = read(pipe_fds[0], &figures, sizeof figures) == sizeof figures;
        close(pipe_fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!got) {
            std::fprintf(stderr, "case %ld failed\n", count);
            return 1;
        }
        // Memory is shown in MiB (KiB / 1024), the report size and speed in MB of 1,000,000 bytes.
        // The row count repeats the count / 10 passed to run_case.
        std::printf("%10ld %8ld %12.1f MiB %8.1f MiB %7.1f MB %9.2f %8.1f\n", count, count / 10,
                    figures.peak_before_kib / 1024.0, figures.peak_kib / 1024.0, figures.report_bytes / 1e6,
                    figures.seconds, figures.report_bytes / 1e6 / figures.seconds);
    }
    fs::remove_all(folder);
    return 0;
}
