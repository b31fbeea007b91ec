#pragma once
// The rows of a result's tables: the control sums of the Ctrl section, the reconciliation
// of the chart of accounts and the tax-mark summary. Written to the JSON result with the
// keys below; reconciliation rows beyond those kept in memory are spooled as JSON lines.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::model {

// One field of the Ctrl section (C_1 … C_5) against the value recomputed from the records.
struct ControlSum {
    std::string field;     // "C_1" … "C_5"
    std::string declared;  // as written in the file, trimmed; empty when missing
    std::string computed;  // in decimal text form
    bool matches = false;  // the declared value is a number equal to the computed one

    bool operator==(const ControlSum&) const = default;
};

// An amount of the chart of accounts that differs from what the audit computed.
struct ReconciliationRow {
    std::string account;     // konto
    std::string test;        // the comparison's name
    std::string field;       // pole: "S_6", "S_4-S_5", …
    std::string in_file;     // w_xml
    std::string computed;    // wyliczone
    std::string difference;  // roznica: in_file minus computed
    std::optional<long> line;  // wiersz: the account element's line

    bool operator==(const ReconciliationRow&) const = default;
};

// One group of tax marks (PD1 … PD4) against its RPD field.
struct TaxSummaryRow {
    std::string mark;            // znacznik
    std::string rpd_field;       // pole_rpd
    std::int64_t accounts = 0;   // liczba_kont
    std::string net_turnover;    // netto_oznaczonych_kont, or "niepelne"
    std::string rpd;             // the RPD amount, empty when absent or unreadable
    std::string comparison;      // porownanie
    std::string difference;      // roznica, empty when not compared

    bool operator==(const TaxSummaryRow&) const = default;
};

// An account's closing balance as the report draws it.
struct AccountBalance {
    std::string account;   // S_1
    std::string balance;   // S_10 - S_11 in decimal text form: debit above 0, credit below
    bool failed = false;   // a reconciliation of the account found a difference

    bool operator==(const AccountBalance&) const = default;
};

// The closing balances the report draws for a file: a few accounts picked out of all, so that
// a chart of thousands stays readable.
struct BalanceOverview {
    std::int64_t accounts = 0;          // accounts with a closing balance (S_10 or S_11)
    std::int64_t failed_accounts = 0;   // of them, those whose reconciliation failed
    std::int64_t largest = 0;           // of the drawn, those picked for the size of their balance
    std::vector<AccountBalance> drawn;  // the largest balance first

    bool operator==(const BalanceOverview&) const = default;
};

// The JSON forms, under the keys the report and the JSON result have always used.
nlohmann::ordered_json control_sums_to_json(const std::vector<ControlSum>& sums);
nlohmann::ordered_json row_to_json(const ReconciliationRow& row);
nlohmann::ordered_json row_to_json(const TaxSummaryRow& row);
// The reverse of row_to_json for a spooled reconciliation line.
ReconciliationRow reconciliation_row_from_json(const nlohmann::ordered_json& object);

}  // namespace veltrona::model
