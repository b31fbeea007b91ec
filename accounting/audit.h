#pragma once
// The accounting audit of one document: the chart of accounts against itself and against
// the postings, then the journal, tax-mark and RPD steps with the tax summary rows.

#include "accounting/options.h"
#include "core/result.h"

#include <libxml/tree.h>

namespace veltrona::accounting {

// Replaces result.accounting, result.reconciliation and result.tax_summary and adds findings.
// Without options the defaults are used (tolerance 0, no control inputs).
void run_accounting_audit(const xmlNode* root, core::FileResult& result, const AccountingOptions* options = nullptr);

}  // namespace veltrona::accounting
