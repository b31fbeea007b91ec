#pragma once
// The typed parts of a result written and read as the JSON maps the report and the JSON
// result show, so that tests state header fields and expected figures in the file's names.

#include "support/result_fields.h"
#include "model/result.h"

#include <stdexcept>
#include <string>

namespace veltrona::testing {

// Header data from {"DataOd": "2024-01-01", ...}; an unknown name is a fault of the test.
inline model::HeaderData header_of(const model::Json& fields) {
    model::HeaderData header;
    for (const auto& [name, value] : fields.items()) {
        const std::string text = value.get<std::string>();
        if (name == "DataOd") header.DataOd = text;
        else if (name == "DataDo") header.DataDo = text;
        else if (name == "RokDataOd") header.RokDataOd = text;
        else if (name == "RokDataDo") header.RokDataDo = text;
        else if (name == "RokPdDataOd") header.RokPdDataOd = text;
        else if (name == "RokPdDataDo") header.RokPdDataDo = text;
        else if (name == "DomyslnyKodWaluty") header.DomyslnyKodWaluty = text;
        else if (name == "KodUrzedu") header.KodUrzedu = text;
        else if (name == "WariantFormularza") header.WariantFormularza = text;
        else if (name == "CelZlozenia") header.CelZlozenia = text;
        else if (name == "NIP") header.NIP = text;
        else if (name == "KodFormularza") header.KodFormularza = text;
        else if (name == "wersjaSchemy") header.wersjaSchemy = text;
        else throw std::invalid_argument("no header field " + name);
    }
    return header;
}

// The header data as the report lists it; empty before the header was read.
inline model::Json metadata_json(const model::FileResult& result) {
    return result.header ? model::header_to_json(*result.header) : model::Json::object();
}

inline model::Json control_sums_json(const model::FileResult& result) {
    return model::control_sums_to_json(result.control_sums);
}

}  // namespace veltrona::testing
