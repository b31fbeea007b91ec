#pragma once
// Reads an XML file once, front to back, and hands it over record by record: each record (a
// child element of the root, or of a container element below the root) is built from the
// parser's events into a compact tree (platform/xml_record.h), given to the handler when it
// is complete and then dropped, so memory holds one record at a time whatever the size of
// the file. With a compiled schema the same pass validates the document with libxml2's
// validator, which needs libxml2's tree of each record beside it; each entry of the
// validator's log comes with the element it is about, once that element is complete.
// Without libxml2's validator no libxml2 tree is built.

#include "platform/input_file.h"
#include "platform/xml.h"
#include "platform/xml_record.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::platform {

class XmlRecordHandler {
public:
    virtual ~XmlRecordHandler() = default;
    // The root element, just opened: name, namespace and attributes, no children yet.
    virtual void root(XmlElement root) = 0;
    // True for a child of the root whose own children are the records.
    virtual bool is_container(XmlElement element) = 0;
    // A complete record, its parents linked up to the root. The handle is valid during the
    // call only: a handler copies what it keeps.
    virtual void record(XmlElement record) = 0;
    // An entry of the schema validator's log about `element` (libxml2's tree of the record
    // being read), in the validator's order, with the line of the element and libxml2's
    // node path of it (see resolve_node_path).
    virtual void schema_error(XmlError entry, const xmlNode* element) = 0;
    // Asked between records: false ends the schema validation for the rest of the reading,
    // whose schema outcome then means nothing.
    virtual bool wants_validation() { return true; }
    // The same answer as it stands once every record given so far was handled; asked when
    // a judge rejects the document and at the end, after at least one record.
    virtual bool wants_validation_settled() { return wants_validation(); }
    // After the whole document was read, when it is well-formed and has no DTD.
    virtual void end() = 0;
    // Asked after each record: a handler that keeps the compact tree its records are built
    // in, instead of copying them, returns the tree the reading goes on in: `current`, where
    // the next records follow the ones handed over, or an empty one, which the reading fills
    // with the root and the open container first. Null (the default) has each record
    // dropped once handed over.
    virtual XmlRecord* next_tree(XmlRecord& /*current*/) { return nullptr; }
};

// A validator fed with the same parse events as libxml2's plugged one that gives only a
// verdict: no log, no lines. Text comes in one piece per run of text.
class XmlStreamJudge {
public:
    virtual ~XmlStreamJudge() = default;
    // An element opened, with libxml2's SAX2 arrays: `namespaces` holds prefix and URI pairs
    // declared on it, `attributes` five pointers per attribute (local name, prefix, URI, value
    // begin, value end), values without entity substitution.
    virtual void start_element(const xmlChar* local_name, const xmlChar* uri, int namespace_count,
                               const xmlChar** namespaces, int attribute_count, const xmlChar** attributes) = 0;
    virtual void characters(std::string_view text) = 0;
    virtual void end_element() = 0;
    // After the last event of a well-formed document: true when it is valid.
    virtual bool finish() = 0;
    // True once the document can no longer be valid: the reading then stops at once, since
    // the document goes to another validator for its messages anyway.
    virtual bool rejected() const { return false; }
};

struct XmlStreamOutcome {
    bool well_formed = false;     // the whole document was read and is well-formed
    bool has_dtd = false;         // a document type declaration was seen; the reading stopped there
    std::vector<XmlError> errors; // the parser's log, in order (the screen's refusal alone when refused)
    std::string failure;          // a description when the file could not be read and the log is empty
    int schema_outcome = 0;       // 0 valid, > 0 invalid, < 0 internal validator error
    // Whether each placeholder of a node path stands for "[1]" (a later sibling of the same
    // name came) or for nothing; filled at the end of the reading.
    std::vector<bool> later_sibling;
};

// Streams the file through `handler`, validating against `schema` when given. Parsing
// options and the screen before the parser are those of parse_xml_file.
// With `judge` instead of a schema, the judge validates: schema_outcome is 0 when it accepted
// the document (or the handler ended the validation), 1 otherwise (also for a document that
// is not well-formed, has a DTD or an entity reference), and the handler gets no schema entries;
// a reading the judge rejected stops there, so the handler saw only the records before.
XmlStreamOutcome stream_xml_file(const std::filesystem::path& path, const CompiledSchema* schema,
                                 XmlRecordHandler& handler, XmlStreamJudge* judge = nullptr);
// The same over a file already open, read from its first byte to the size it had when opened.
XmlStreamOutcome stream_xml_file(InputFile& file, const CompiledSchema* schema, XmlRecordHandler& handler,
                                 XmlStreamJudge* judge = nullptr);

// Node paths given with schema entries may hold placeholders for the index of a record or
// container whose later siblings were not read yet; this replaces them with the outcome's
// answers, giving the path libxml2 builds over the whole tree.
std::string resolve_node_path(const std::string& path, const std::vector<bool>& later_sibling);

}  // namespace veltrona::platform
