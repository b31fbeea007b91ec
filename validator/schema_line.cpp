#include "validator/schema_line.h"

#include "platform/calendar.h"
#include "platform/local_time.h"
#include "schema_setup/schema_bundle.h"
#include "schema_setup/schema_set.h"

#include <cstdio>

namespace veltrona::validator {

std::string local_moment(std::time_t moment) {
    const std::tm local = platform::local_calendar(moment);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min);
    return text;
}

std::string local_moment_of_utc(const std::string& moment) {
    const auto date = platform::parse_iso_date(std::string_view(moment).substr(0, 10));
    int hour = 0, minute = 0, second = 0;
    if (!date || moment.size() < 19 || std::sscanf(moment.c_str() + 11, "%2d:%2d:%2d", &hour, &minute, &second) != 3)
        return moment;
    return local_moment(static_cast<std::time_t>(platform::days_since_epoch(*date)) * 86400 + hour * 3600 + minute * 60 +
                        second);
}

std::string schema_line_text(const SchemaInUse& schema) {
    using Kind = SchemaInUse::Kind;
    // "JPK_KR_PD(1), XSD v1-1" as the Ministry numbers its sets: "1-1".
    std::string version = schema.version.empty() ? std::string(schema_setup::BUNDLED_SCHEMA_VERSION) : schema.version;
    if (const auto at = version.rfind("XSD v"); at != std::string::npos) version = version.substr(at + 5);
    switch (schema.kind) {
    case Kind::without_xsd:
        return "Schemat: bez XSD (tylko kontrole księgowe)";
    case Kind::given_file:
        return "Schemat: podany plik " + schema.file + (schema.since.empty() ? "" : ", od " + schema.since);
    case Kind::downloaded:
        return "Schemat: MF " + version + ", pobrany" + (schema.since.empty() ? "" : " dnia " + schema.since);
    case Kind::bundled:
        return "Schemat: wbudowany MF " + version + (schema.since.empty() ? "" : ", w użyciu od " + schema.since);
    case Kind::changed_copy:
        return "Schemat: kopia MF zmieniona — kontrola użyje wbudowanego MF " + version;
    case Kind::not_yet_there:
        break;
    }
    return "Schemat: MF, zostanie pobrany przy pierwszej kontroli";
}

SchemaInUse official_schema_in_use(const model::SchemaOrigin& origin) {
    SchemaInUse schema;
    schema.kind = origin.kind == model::SchemaOrigin::Kind::downloaded ? SchemaInUse::Kind::downloaded
                                                                      : SchemaInUse::Kind::bundled;
    schema.version = origin.version;
    if (!origin.obtained_at.empty()) schema.since = local_moment_of_utc(origin.obtained_at);
    return schema;
}

SchemaInUse installed_schema_in_use(const std::filesystem::path& main_xsd) {
    std::error_code error;
    if (!std::filesystem::exists(main_xsd, error)) return {};
    const schema_setup::SchemaSetCheck check = schema_setup::check_schema_set(main_xsd);
    if (!check.set_sha256) return {.kind = SchemaInUse::Kind::changed_copy};
    return official_schema_in_use({check.bundled ? model::SchemaOrigin::Kind::bundled : model::SchemaOrigin::Kind::downloaded,
                                   check.version, check.obtained_at});
}

}  // namespace veltrona::validator
