/*
 * Checks three sides of the XML layer over libxml2: the names given to error codes, the log a
 * parse leaves beside its document, and a schema whose compilation waits for its first use. The
 * parse tests go from text to outcome and read the first log entry. The schema test counts how
 * often the compile function runs while several threads ask for a validation context.
 */
#include "platform/xml.h"

#include <libxml/xmlerror.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace veltrona::platform {
namespace {

TEST(XmlErrorNames, AreTheEnumeratorNamesWithoutTheirPrefix) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {XML_ERR_OK, "ERR_OK"},
        {XML_ERR_DOCUMENT_EMPTY, "ERR_DOCUMENT_EMPTY"},
        {XML_ERR_TAG_NAME_MISMATCH, "ERR_TAG_NAME_MISMATCH"},
        {XML_NS_ERR_UNDEFINED_NAMESPACE, "NS_ERR_UNDEFINED_NAMESPACE"},
        {XML_SCHEMAV_ELEMENT_CONTENT, "SCHEMAV_ELEMENT_CONTENT"},
        {XML_SCHEMAV_CVC_PATTERN_VALID, "SCHEMAV_CVC_PATTERN_VALID"},
        {XML_SCHEMAV_CVC_ENUMERATION_VALID, "SCHEMAV_CVC_ENUMERATION_VALID"},
        {XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1, "SCHEMAV_CVC_DATATYPE_VALID_1_2_1"},
        {XML_SCHEMAP_SRC_IMPORT, "SCHEMAP_SRC_IMPORT"},
        {XML_I18N_NO_OUTPUT, "I18N_NO_OUTPUT"},
        {XML_BUF_OVERFLOW, "BUF_OVERFLOW"},
    };
    // Only the leading XML_ goes, so the family stays in the name: XML_NS_ERR_UNDEFINED_NAMESPACE
    // keeps its NS_ERR_.
    for (const auto& c : cases) EXPECT_EQ(xml_error_type_name(c.code), c.name) << c.code;
    EXPECT_EQ(xml_error_type_name(-12345), "");
}

TEST(XmlParsing, ReportsEveryLogEntryWithItsTypeName) {
    auto empty = parse_xml_memory("");
    EXPECT_FALSE(empty.document);
    ASSERT_FALSE(empty.errors.empty());
    EXPECT_EQ(empty.errors[0].type_name, "ERR_DOCUMENT_EMPTY");

    // libxml2 can build a tree in spite of a namespace error, so this checks that such an error is
    // enough to withhold the document.
    auto undefined_prefix = parse_xml_memory("<a:b/>");
    EXPECT_FALSE(undefined_prefix.document);
    ASSERT_FALSE(undefined_prefix.errors.empty());
    EXPECT_EQ(undefined_prefix.errors[0].type_name, "NS_ERR_UNDEFINED_NAMESPACE");

    auto unknown_entity = parse_xml_memory("<a>&nieznana;</a>");
    EXPECT_FALSE(unknown_entity.document);
    ASSERT_FALSE(unknown_entity.errors.empty());
    EXPECT_EQ(unknown_entity.errors[0].type_name, "ERR_UNDECLARED_ENTITY");
    EXPECT_EQ(unknown_entity.errors[0].line, 1);

    auto fine = parse_xml_memory("<a>\n<b>x</b>\n</a>");
    ASSERT_TRUE(fine.document);
    EXPECT_TRUE(fine.errors.empty());
}

// A schema compiled on first use is compiled once, by whichever reading asks first, and
// copies share it; a compilation that fails says why to every reading that asks.
TEST(DeferredSchema, CompilesOnceWhenFirstAskedFor) {
    const char* xsd = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>";
    std::atomic<int> compilations = 0;
    // The function captures by reference and runs later, on the thread that asks first, so xsd and
    // compilations must outlive the uses of the schema.
    const CompiledSchema deferred = CompiledSchema::compile_on_first_use([&] {
        ++compilations;
        XmlParseOutcome parsed = parse_xml_memory(xsd);
        return CompiledSchema::compile(*parsed.document);
    });
    EXPECT_EQ(compilations, 0);
    CompiledSchema copy = deferred;
    // The copy is made and marked before anything is compiled, yet it must share the one
    // compilation with its source.
    copy.mark_official_set(true);
    std::vector<std::thread> readings;
    std::atomic<int> contexts = 0;
    for (int i = 0; i < 4; ++i) {
        readings.emplace_back([&, i] {
            // Readings 0 and 2 ask the original, 1 and 3 the copy.
            if ((i % 2 == 0 ? deferred : copy).new_validation_context()) ++contexts;
        });
    }
    for (auto& reading : readings) reading.join();
    EXPECT_EQ(compilations, 1);
    EXPECT_EQ(contexts, 4);

    // The return type is spelled out because a body that only throws would be deduced as void.
    const CompiledSchema failing = CompiledSchema::compile_on_first_use([&]() -> CompiledSchema {
        ++compilations;
        throw std::runtime_error("Schemat nie zostal skompilowany.");
    });
    for (int i = 0; i < 2; ++i) {
        try {
            failing.new_validation_context();
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "Schemat nie zostal skompilowany.");
        }
    }
    // The count stood at 1, so 2 means that the function failed once and the second request got
    // the kept failure.
    EXPECT_EQ(compilations, 2);
}

}  // namespace
}  // namespace veltrona::platform
