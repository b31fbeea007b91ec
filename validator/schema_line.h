#pragma once
// The one line of the window that says which schema the runs use and since when.

#include "model/schema_origin.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace veltrona::validator {

// The schema the next run validates against, as far as the window knows it.
struct SchemaInUse {
    enum class Kind { not_yet_there, changed_copy, downloaded, bundled, given_file, without_xsd };
    Kind kind = Kind::not_yet_there;
    std::string version;  // of the official set
    std::string since;    // "17.12.2026 10:15", local time; empty when not known
    std::string file;     // the file's name, for a file the user chose
};

// "Schemat: MF 1-1, pobrany dnia 17.12.2026 10:15", "Schemat: wbudowany MF 1-1, w użyciu od …",
// "Schemat: podany plik main.xsd, od …", "Schemat: bez XSD (tylko kontrole księgowe)", ...
std::string schema_line_text(const SchemaInUse& schema);

// The official set as a run's origin describes it (downloaded or shipped, and when it was put in place).
SchemaInUse official_schema_in_use(const model::SchemaOrigin& origin);

// The per-user set on disk as the next run will find it: missing, changed since it was put
// there, or checked against its manifest.
SchemaInUse installed_schema_in_use(const std::filesystem::path& main_xsd);

// "17.12.2026 10:15" in local time of a moment in UTC written "2026-12-17T09:15:00Z"; the text
// as it stands when it cannot be read.
std::string local_moment_of_utc(const std::string& moment);
// The same for a moment of the system clock.
std::string local_moment(std::time_t moment);

}  // namespace veltrona::validator
