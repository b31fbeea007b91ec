// Times the checks of a streamed reading alone, over records read once beforehand, as the
// checks' thread runs them beside the parser:
//
//   build/bench/checks_speed FILE [rounds, default 5]
//
// The file is read once into compact records (batches of about 8,192 elements, as the
// reading hands them to the checks' thread); each round then gives the root, every record
// and the end to a fresh StreamedChecks and prints the CPU time of the thread, with the
// number of findings as a sanity figure; then the least and the median time.
#include "model/result.h"
#include "pipeline/streamed_checks.h"
#include "platform/xml_record.h"
#include "platform/xml_stream.h"

#include <ctime>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

using veltrona::platform::XmlElement;
using veltrona::platform::XmlRecord;

constexpr std::uint32_t ELEMENTS_PER_BATCH = 8192;

// Keeps every record in batches that the reading builds in, as the checks' thread gets them.
class RecordingHandler final : public veltrona::platform::XmlRecordHandler {
public:
    void root(XmlElement root) override { root_.append_copy(nullptr, root, true); }
    bool is_container(XmlElement element) override { return element.name() == "ZOiS"; }
    void record(XmlElement record) override {
        XmlRecord& tree = current();
        records_.emplace_back(&tree, record.belongs_to(tree) ? record.index() : copy_with_parents(record, tree));
    }
    void schema_error(veltrona::platform::XmlError, const xmlNode*) override {}
    void end() override {}
    XmlRecord* next_tree(XmlRecord& tree) override {
        if (!trees_.empty() && &tree == trees_.back().get() && tree.size() < ELEMENTS_PER_BATCH) return &tree;
        trees_.push_back(std::make_unique<XmlRecord>());
        return trees_.back().get();
    }

    XmlElement root() const { return root_.top(); }
    const std::vector<std::pair<const XmlRecord*, std::uint32_t>>& records() const { return records_; }

private:
    XmlRecord& current() {
        if (trees_.empty()) trees_.push_back(std::make_unique<XmlRecord>());
        return *trees_.back();
    }

    // The first record is read in the reading's own tree: copied under copies of its parents.
    static std::uint32_t copy_with_parents(XmlElement record, XmlRecord& tree) {
        const XmlElement parent = record.parent();
        XmlElement under = tree.append_copy(nullptr, parent.is_top() ? parent : parent.parent(), true);
        if (!parent.is_top()) under = tree.append_copy(under, parent, true);
        return tree.append_copy(under, record).index();
    }

    XmlRecord root_;
    std::vector<std::unique_ptr<XmlRecord>> trees_;
    std::vector<std::pair<const XmlRecord*, std::uint32_t>> records_;
};

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: checks_speed FILE [rounds]\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    RecordingHandler recorded;
    const veltrona::platform::XmlStreamOutcome outcome = veltrona::platform::stream_xml_file(path, nullptr, recorded);
    if (!outcome.well_formed) {
        std::fprintf(stderr, "%s: not well-formed\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu records\n", argv[1], recorded.records().size());
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const double start = thread_seconds();
        veltrona::pipeline::StreamedChecks checks(true, nullptr);
        checks.root(recorded.root());
        for (const auto& [tree, index] : recorded.records()) checks.record(tree->element(index));
        checks.end();
        veltrona::model::FileResult result;
        checks.finish_into(outcome, result);
        const double took = thread_seconds() - start;
        std::printf("  checks %7.3f s CPU  (%zu findings)\n", took, result.issues_total());
        times.push_back(took);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf("  least %.3f s, median %.3f s\n", times.front(), times[times.size() / 2]);
    }
    return 0;
}
