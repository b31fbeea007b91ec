/*
 * Parses the header's dates and derives from them whether the file spans the whole fiscal year and
 * the whole tax year.
 */
#include "accounting/period.h"

#include <string>

namespace veltrona::accounting {
AuditPeriod read_period(const std::optional<model::HeaderData>& header) {
    AuditPeriod period;
    if (!header) return period;
    period.start = parse_date(header->DataOd);
    period.end = parse_date(header->DataDo);
    const std::optional<Date> year_start = parse_date(header->RokDataOd);
    const std::optional<Date> year_end = parse_date(header->RokDataDo);
    // Each date must have a value before any are compared, so two missing dates never pass as
    // equal.
    period.full_fiscal_year = period.start && period.end && year_start && year_end && *period.start == *year_start &&
                              *period.end == *year_end;

    std::optional<Date> tax_start = parse_date(header->RokPdDataOd);
    std::optional<Date> tax_end = parse_date(header->RokPdDataDo);
    // Each end falls back separately, and an unreadable tax date is treated like a missing one.
    if (!tax_start) tax_start = year_start;
    if (!tax_end) tax_end = year_end;
    // Two empty optionals would compare equal; full_fiscal_year rules that out by guaranteeing
    // that start and end are set.
    period.full_tax_year = period.full_fiscal_year && tax_start == period.start && tax_end == period.end;
    return period;
}

}  // namespace veltrona::accounting
