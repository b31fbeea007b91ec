// Times the layers of a streamed reading on one file, to show what the checks cost on top
// and where the floor is:
//
//   build/bench/reading_speed FILE [rounds, default 3]
//
// For each round, the wall time of
//   sax        libxml2's SAX2 push parse with handlers that do nothing (the floor),
//   records    the streamed reading into compact records, handed to a handler that does
//              nothing, without validation,
//   judged     the same reading judged by the validator compiled from the official schema,
// each a whole pass over the file.
#include "core/compiled_stream_judge.h"
#include "platform/xml_stream.h"

#include <libxml/parser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

using veltrona::platform::XmlElement;

// Counts what it is given, so that nothing is left out as unused.
class CountingHandler final : public veltrona::platform::XmlRecordHandler {
public:
    void root(XmlElement) override {}
    bool is_container(XmlElement element) override { return element.name() == "ZOiS"; }
    void record(XmlElement) override { ++records; }
    void schema_error(veltrona::platform::XmlError, const xmlNode*) override {}
    void end() override {}
    long records = 0;
};

// Accepts everything: the streamed reading without validation and without libxml2's tree.
class AcceptingJudge final : public veltrona::platform::XmlStreamJudge {
public:
    void start_element(const xmlChar*, const xmlChar*, int, const xmlChar**, int, const xmlChar**) override {}
    void characters(std::string_view) override {}
    void end_element() override {}
    bool finish() override { return true; }
};

long sax_elements(const std::filesystem::path& path) {
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    long elements = 0;
    handler.startElementNs = [](void* user, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                                int, const xmlChar**) { ++*static_cast<long*>(user); };
    handler.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    handler.characters = [](void*, const xmlChar*, int) {};
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> context(
        xmlCreatePushParserCtxt(&handler, &elements, nullptr, 0, "document.xml"), xmlFreeParserCtxt);
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 18);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<int>(in.gcount());
        if (got > 0) xmlParseChunk(context.get(), buffer.data(), got, 0);
    }
    xmlParseChunk(context.get(), nullptr, 0, 1);
    return elements;
}

void timed(const char* name, const std::function<long()>& pass) {
    const auto start = std::chrono::steady_clock::now();
    const long count = pass();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("  %-8s %7.3f s  (%ld)\n", name, took.count(), count);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: reading_speed FILE [rounds]\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    const int rounds = argc == 3 ? std::atoi(argv[2]) : 3;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d\n", round + 1);
        timed("sax", [&] { return sax_elements(path); });
        timed("records", [&] {
            CountingHandler handler;
            AcceptingJudge judge;
            veltrona::platform::stream_xml_file(path, nullptr, handler, &judge);
            return handler.records;
        });
        timed("judged", [&] {
            CountingHandler handler;
            veltrona::core::CompiledStreamJudge judge;
            const auto outcome = veltrona::platform::stream_xml_file(path, nullptr, handler, &judge);
            return outcome.schema_outcome == 0 ? handler.records : -1;
        });
    }
    return 0;
}
