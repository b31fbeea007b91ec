#pragma once
// The period of a file against its fiscal and tax year, from the header's date fields.

#include "accounting/iso_date.h"
#include "model/header_data.h"

#include <optional>

namespace veltrona::accounting {

struct AuditPeriod {
    std::optional<Date> start;  // DataOd
    std::optional<Date> end;    // DataDo
    bool full_fiscal_year = false;  // the file covers exactly RokDataOd..RokDataDo
    bool full_tax_year = false;     // ... and that is also the tax year
};

// Reads DataOd, DataDo, RokDataOd, RokDataDo, RokPdDataOd and RokPdDataDo; a missing or
// unreadable date leaves the flags false. The tax year defaults to the fiscal year.
AuditPeriod read_period(const std::optional<model::HeaderData>& header);

}  // namespace veltrona::accounting
