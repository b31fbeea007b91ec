#include "platform/records_on_another_thread.h"
#include "platform/xml.h"
#include "platform/xml_record.h"
#include "platform/xml_stream.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace veltrona::platform {
namespace {

// Everything the checks can read of a record, element by element.
std::string transcript(XmlElement top) {
    std::string text;
    std::vector<XmlElement> path{top};
    for (XmlElement element = top; element;) {
        text += std::string(path.size() - 1, ' ') + std::string(element.name()) + " {" +
                std::string(element.namespace_uri()) + "} line " + std::to_string(element.line()) + " text [" +
                std::string(element.own_text()) + "]";
        for (const char* attribute : {"kodSystemowy", "wersjaSchemy", "a", "b"}) {
            if (auto value = element.attribute(attribute)) text += std::string(" @") + attribute + "=" + std::string(*value);
        }
        text += '\n';
        if (XmlElement child = element.first_child()) {
            path.push_back(child);
            element = child;
            continue;
        }
        while (path.size() > 1 && !path.back().next_sibling()) path.pop_back();
        if (path.size() == 1) break;
        element = path.back() = path.back().next_sibling();
    }
    return text;
}

class Transcripts final : public XmlRecordHandler {
public:
    void root(XmlElement root) override { text += "root " + std::string(root.name()) + "\n"; }
    bool is_container(XmlElement element) override { return element.name() == "ZOiS"; }
    void record(XmlElement record) override {
        ++records;
        if (records == fail_at) throw std::runtime_error("the handler failed");
        text += std::string(record.parent().is_top() ? "under the root\n" : "in " + std::string(record.parent().name()) + "\n");
        text += transcript(record);
        if (records == stop_validation_at) validation = false;
    }
    void schema_error(XmlError, const xmlNode*) override {}
    bool wants_validation() override { return validation; }
    void end() override { text += "end\n"; }

    std::string text;
    long records = 0;
    long fail_at = -1;
    long stop_validation_at = -1;
    bool validation = true;
};

// Accepts every document, or rejects it at its element number `reject_at`: a reading
// without validation and without libxml2's tree.
class AcceptingJudge final : public XmlStreamJudge {
public:
    void start_element(const xmlChar*, const xmlChar*, int, const xmlChar**, int, const xmlChar**) override {
        ++elements;
    }
    void characters(std::string_view) override {}
    void end_element() override {}
    bool finish() override { return true; }
    bool rejected() const override { return elements == reject_at; }
    long elements = 0;
    long reject_at = -1;
};

// Texts split by comments, instructions and sections, attributes with references,
// prefixed and default namespaces, elements without namespace, a container and enough
// records for many batches of the thread.
std::string document(int entries) {
    std::string xml = "<?xml version=\"1.0\"?>\n<tns:JPK xmlns:tns=\"urn:t\" xmlns:etd=\"urn:e\">\n"
                      "<tns:Naglowek><tns:KodFormularza kodSystemowy=\"JPK_KR_PD (1)\" wersjaSchemy=\"1-1\">"
                      "JPK_KR_PD</tns:KodFormularza><tns:Cel>  1 <!-- uwaga --> 2</tns:Cel></tns:Naglowek>\n"
                      "<tns:ZOiS>\n";
    for (int i = 0; i < entries / 4; ++i) {
        xml += "<tns:ZOiS1 a=\"x &amp; y&#38;z\" b='&lt;'><tns:S_1>" + std::to_string(i) +
               "<![CDATA[<&>]]>tail</tns:S_1><etd:S_2>Konto <?pi x?>po</etd:S_2><S_3 xmlns=\"urn:d\">d</S_3></tns:ZOiS1>\n";
    }
    xml += "</tns:ZOiS>\n";
    for (int i = 0; i < entries; ++i) {
        xml += "<tns:Dziennik><tns:D_1>" + std::to_string(i) +
               "</tns:D_1>\n  <tns:KontoZapis><tns:Z_3>100-" + std::to_string(i % 7) +
               "</tns:Z_3><tns:Z_4>1.00</tns:Z_4></tns:KontoZapis><tns:KontoZapis><tns:Z_3/></tns:KontoZapis></tns:Dziennik>\n";
    }
    return xml + "<tns:Ctrl><tns:C_1>" + std::to_string(entries) + "</tns:C_1></tns:Ctrl>\n</tns:JPK>\n";
}

// The records of the parser's events are those of libxml2's tree, converted: the checks
// read the same whichever way a document came.
TEST(XmlRecord, RecordsFromTheParsersEventsAreThoseOfLibxml2sTree) {
    const std::string xml = document(8);
    testing::TempFolder folder;
    Transcripts streamed;
    AcceptingJudge judge;
    const XmlStreamOutcome outcome = stream_xml_file(folder.write("a.xml", xml), nullptr, streamed, &judge);
    ASSERT_TRUE(outcome.well_formed);

    XmlParseOutcome parsed = parse_xml_memory(xml);
    ASSERT_TRUE(parsed.document);
    const XmlTreeCopy whole(xmlDocGetRootElement(parsed.document.get()));
    std::string expected = "root JPK\n";
    for (XmlElement child = whole.top().first_child(); child; child = child.next_sibling()) {
        if (child.name() != "ZOiS") {
            expected += "under the root\n" + transcript(child);
            continue;
        }
        for (XmlElement record = child.first_child(); record; record = record.next_sibling()) {
            expected += "in ZOiS\n" + transcript(record);
        }
    }
    EXPECT_EQ(streamed.text, expected + "end\n");
    // What the conversion must keep: texts up to other markup, sections joined, references decoded.
    EXPECT_NE(expected.find("S_1 {urn:t} line 5 text [0<&>tail]"), std::string::npos) << expected;
    EXPECT_NE(expected.find("S_2 {urn:e} line 5 text [Konto ]"), std::string::npos);
    EXPECT_NE(expected.find("Cel {urn:t} line 3 text [  1 ]"), std::string::npos);
    EXPECT_NE(expected.find("S_3 {urn:d}"), std::string::npos);
    EXPECT_NE(expected.find("@a=x & y&z @b=<"), std::string::npos);
    EXPECT_NE(expected.find("Z_3 {urn:t} line 9 text []"), std::string::npos);
}

TEST(XmlRecord, CopiesAndDroppedElementsLeaveTheRestAsItWas) {
    XmlRecord source;
    source.open("a", "urn:x", 1);
    source.open("b", "", 2);
    source.text("jeden");
    source.close();
    source.open("c", "urn:y", 3);
    source.add_attribute("k", false, "v");
    source.close();
    source.close();
    XmlRecord copy;
    copy.append_copy(nullptr, source.top(), true);
    const XmlElement whole = copy.append_copy(copy.top(), source.top());
    EXPECT_EQ(transcript(copy.top()), "a {urn:x} line 1 text []\n a {urn:x} line 1 text []\n"
                                      "  b {} line 2 text [jeden]\n  c {urn:y} line 3 text []\n");
    EXPECT_EQ(whole.first_child().next_sibling().attribute("k"), "v");
    EXPECT_FALSE(whole.first_child().attribute("k"));
    // Dropping the last child makes the one before it the last again.
    copy.truncate(3);
    copy.open("d", "urn:x", 4);
    copy.close();
    EXPECT_EQ(transcript(copy.top()), "a {urn:x} line 1 text []\n a {urn:x} line 1 text []\n"
                                      "  b {} line 2 text [jeden]\n  d {urn:x} line 4 text []\n");
}

// Elements opened from the parser's interned copies keep their namespaces when copies into
// the same record come between them, as when a batch starts with its root and container.
TEST(XmlRecord, InternedNamespacesStayTheirsAcrossCopies) {
    static const char main_namespace[] = "urn:t";
    static const char types_namespace[] = "urn:e";
    XmlRecord source;
    source.open("Naglowek", "urn:t", 1);
    source.close();
    XmlRecord record;
    record.open_interned("JPK", main_namespace, 1);
    record.open_interned("Podmiot1", types_namespace, 2);
    record.close();
    record.append_copy(record.top(), source.top(), true);
    record.open_interned("NIP", types_namespace, 3);
    record.close();
    record.open_interned("Dziennik", nullptr, 4);
    record.close();
    record.close();
    std::vector<std::string> namespaces;
    for (XmlElement element = record.top().first_child(); element; element = element.next_sibling()) {
        namespaces.push_back(std::string(element.name()) + " {" + std::string(element.namespace_uri()) + "}");
    }
    EXPECT_EQ(namespaces, (std::vector<std::string>{"Podmiot1 {urn:e}", "Naglowek {urn:t}", "NIP {urn:e}", "Dziennik {}"}));
}

// Through the thread, the handler sees what it sees without one, in batches that span
// thousands of elements; its failure and its late answer come back to the reading.
TEST(RecordsOnAnotherThread, GivesTheHandlerWhatTheReadingGivesIt) {
    testing::TempFolder folder;
    const auto path = folder.write("a.xml", document(3000));
    Transcripts direct;
    AcceptingJudge judge;
    ASSERT_TRUE(stream_xml_file(path, nullptr, direct, &judge).well_formed);
    EXPECT_EQ(direct.records, 3000 + 750 + 2);

    Transcripts through;
    {
        RecordsOnAnotherThread beside(through);
        AcceptingJudge other_judge;
        const XmlStreamOutcome outcome = stream_xml_file(path, nullptr, beside, &other_judge);
        EXPECT_TRUE(outcome.well_formed);
        EXPECT_EQ(outcome.schema_outcome, 0);
    }
    EXPECT_EQ(through.text, direct.text);

    // A judge rejecting after the handler ended the validation ends nothing: the reading
    // goes on, as it does without the thread; otherwise the reading stops at the rejection,
    // with the same records handled.
    for (long stop_validation_at : {100L, -1L}) {
        std::vector<long> records;
        for (bool threaded : {false, true}) {
            Transcripts handler;
            handler.stop_validation_at = stop_validation_at;
            AcceptingJudge rejecting;
            rejecting.reject_at = 2000;
            XmlStreamOutcome outcome;
            if (threaded) {
                RecordsOnAnotherThread beside(handler);
                outcome = stream_xml_file(path, nullptr, beside, &rejecting);
            } else {
                outcome = stream_xml_file(path, nullptr, handler, &rejecting);
            }
            EXPECT_EQ(outcome.schema_outcome, stop_validation_at > 0 ? 0 : 1) << threaded;
            records.push_back(handler.records);
        }
        EXPECT_EQ(records[0], records[1]);
        EXPECT_EQ(records[0] == direct.records, stop_validation_at > 0) << records[0];
    }

    XmlRecord record;
    record.open("JPK", "", 1);
    record.open("Dziennik", "", 2);
    record.close();
    Transcripts failing;
    failing.fail_at = 2;
    RecordsOnAnotherThread beside(failing);
    beside.root(record.top());
    beside.record(record.element(1));
    beside.record(record.element(1));
    EXPECT_THROW(beside.end(), std::runtime_error);
}

}  // namespace
}  // namespace veltrona::platform
