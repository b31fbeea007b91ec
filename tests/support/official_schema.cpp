/*
 * Lists the schema files with their addresses and digests and registers the local copies on a test
 * server under those addresses. A table entry's name is also the file name looked up on disk, so
 * the two must match. The digests are only carried here, not compared.
 */
#include "support/official_schema.h"

#include "model/constants.h"
#include "support/files.h"

namespace veltrona::testing {

// Built on the first call and kept until the process ends, so the returned reference stays valid.
const std::vector<OfficialSchemaFile>& official_schema_files() {
    static const std::string types = "https://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/";
    static const std::string offices =
        "https://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/KodyUrzedowSkarbowych/";
    static const std::vector<OfficialSchemaFile> files = {
        {std::string(model::OFFICIAL_XSD), "Schemat_JPK_KR_PD(1)_v1-1.xsd",
         "251bab822af09d638225068538dcd64c0b3b56c11a13a0c7cda0f709e0d5063a"},
        {types + "StrukturyDanych_v10-0E.xsd", "StrukturyDanych_v10-0E.xsd",
         "1137ce6e3c11c2b9ef3f05e4e72d6dcd6b4fa94908ea558f2ba15de0259bb2aa"},
        {types + "ElementarneTypyDanych_v10-0E.xsd", "ElementarneTypyDanych_v10-0E.xsd",
         "8a531cb181d3e298d11b28766655ae91fee2d7851440095932ffc82137ed2be1"},
        {types + "KodyKrajow_v10-0E.xsd", "KodyKrajow_v10-0E.xsd",
         "1d41a1b3184188f2d20a51d3afde26204dda182ec5dacf018204dcc9870dc644"},
        {offices + "KodyUrzedowSkarbowych_v8-0E.xsd", "KodyUrzedowSkarbowych_v8-0E.xsd",
         "af27f583ea1ceb44ed37e0ec0d9bfdf2bfda74aadd5841ccbf0fc241175c2e91"},
    };
    return files;
}

// Only joins the path; whether the file exists shows when it is read.
std::filesystem::path official_schema_file(const std::string& name) {
    return std::filesystem::path(VELTRONA_SCHEMA_DIR) / "official" / name;
}

void serve_official_schema(HttpsTestServer& server) {
    // Each file is read now, so later changes on disk do not reach the server.
    for (const auto& file : official_schema_files()) server.serve(file.url, read_text(official_schema_file(file.name)));
}

}  // namespace veltrona::testing
