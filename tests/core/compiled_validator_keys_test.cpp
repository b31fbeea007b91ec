// The compiled validator told the parser's interned names: a key stands for its name within
// one document only, since the next document may be parsed with another dictionary that
// gives the same address to another name.
#include "core/compiled_validator.h"

#include <gtest/gtest.h>

namespace veltrona::core {
namespace {

TEST(CompiledValidatorKeys, KeysOfOneDocumentDoNotNameElementsOfTheNext) {
    const auto& tables = compiled_schema::official_tables;
    const auto& root = tables.symbols[tables.elements[tables.roots.front()].symbol];
    const std::string_view uri = tables.namespaces[root.namespace_index];
    const char uri_key = 0, name_key = 0;  // addresses a dictionary might give

    CompiledValidator validator;
    validator.start_element(uri, root.local, {}, {}, {&uri_key, &name_key});
    EXPECT_FALSE(validator.rejected()) << "the root by its name";
    validator.finish();

    // The next document's dictionary gives the same addresses to other names.
    validator.start_element(uri, "Nieznany", {}, {}, {&uri_key, &name_key});
    EXPECT_TRUE(validator.rejected()) << "an unknown root taken for the last document's";
    validator.finish();

    // Without keys the names are compared as text.
    validator.start_element(uri, root.local, {}, {}, {});
    EXPECT_FALSE(validator.rejected());
}

}  // namespace
}  // namespace veltrona::core
