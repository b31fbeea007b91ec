#pragma once
// What atomic_writes_probe writes, generation by generation; the test that kills the probe
// builds the same content to recognise what it finds at the destination.

#include "model/result.h"
#include "schema_setup/schema_fetch.h"

#include <string>
#include <vector>

namespace veltrona::testing::atomic_writes {

inline constexpr int GENERATIONS = 2;  // the probe writes generation 0, 1, 0, 1, ...
inline constexpr int REPORT_FINDINGS = 1500;
inline constexpr int SCHEMA_INCLUDES = 5;

inline std::string generation_name(int generation) { return "pokolenie-" + std::to_string(generation); }

// One result with many findings, most of them spooled, so that writing takes a while.
inline std::vector<model::FileResult> report_results(int generation) {
    std::vector<model::FileResult> results;
    results.emplace_back("/dane/" + generation_name(generation) + ".xml");
    model::FileResult& result = results.back();
    result.xml_valid = true;
    for (int i = 0; i < REPORT_FINDINGS; ++i) {
        result.add(model::finding::SALDO_NIEZGODNE,
                   "Konto " + std::to_string(i) + ": saldo niezgodne w pokoleniu " + std::to_string(generation),
                   {.line = i + 1, .field_path = "ZOiS → ZOiS7 → S_10"});
    }
    return results;
}

inline std::string padding(int generation, int file) {
    std::string text;
    for (int i = 0; text.size() < 100000; ++i)
        text += "pokolenie " + std::to_string(generation) + " plik " + std::to_string(file) + " wiersz " +
                std::to_string(i) + "\n";
    return text;
}

// A main schema including SCHEMA_INCLUDES type files, each padded with documentation.
inline schema_setup::SchemaFetch schema_fetch(int generation) {
    return [generation](const std::string& address) {
        const std::string head = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
        for (int file = 1; file <= SCHEMA_INCLUDES; ++file) {
            if (address.ends_with("/typy" + std::to_string(file) + ".xsd")) {
                return head + "<xs:annotation><xs:documentation>" + padding(generation, file) +
                       "</xs:documentation></xs:annotation><xs:simpleType name=\"T" + std::to_string(file) +
                       "\"><xs:restriction base=\"xs:string\"/></xs:simpleType></xs:schema>";
            }
        }
        std::string main = head;
        for (int file = 1; file <= SCHEMA_INCLUDES; ++file)
            main += "<xs:include schemaLocation=\"typy" + std::to_string(file) + ".xsd\"/>";
        return main + "<xs:annotation><xs:documentation>" + padding(generation, 0) +
               "</xs:documentation></xs:annotation><xs:element name=\"JPK\" type=\"T1\"/></xs:schema>";
    };
}

}  // namespace veltrona::testing::atomic_writes
