#include "accounting/period.h"

#include <string>

namespace veltrona::accounting {
namespace {

std::optional<Date> _metadata_date(const core::Json& metadata, const char* key) {
    auto it = metadata.find(key);
    if (it == metadata.end() || !it->is_string()) return std::nullopt;
    return parse_date(it->get_ref<const std::string&>());
}

}  // namespace

AuditPeriod read_period(const core::Json& metadata) {
    AuditPeriod period;
    period.start = _metadata_date(metadata, "DataOd");
    period.end = _metadata_date(metadata, "DataDo");
    const std::optional<Date> year_start = _metadata_date(metadata, "RokDataOd");
    const std::optional<Date> year_end = _metadata_date(metadata, "RokDataDo");
    period.full_fiscal_year = period.start && period.end && year_start && year_end && *period.start == *year_start &&
                              *period.end == *year_end;

    std::optional<Date> tax_start = _metadata_date(metadata, "RokPdDataOd");
    std::optional<Date> tax_end = _metadata_date(metadata, "RokPdDataDo");
    if (!tax_start) tax_start = year_start;
    if (!tax_end) tax_end = year_end;
    period.full_tax_year = period.full_fiscal_year && tax_start == period.start && tax_end == period.end;
    return period;
}

}  // namespace veltrona::accounting
