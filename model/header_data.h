#pragma once
// What the file says about itself: the header's fields, the taxpayer's NIP, the form code
// and the counts of its main records. Shown in the report under "Informacje z pliku" and
// written to the JSON result under "metadata", both with the field names of the file.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace veltrona::model {

struct HeaderData {
    // The header's fields, trimmed; empty when the file leaves them empty or out.
    std::string DataOd;
    std::string DataDo;
    std::string RokDataOd;
    std::string RokDataDo;
    std::string RokPdDataOd;
    std::string RokPdDataDo;
    std::string DomyslnyKodWaluty;
    std::string KodUrzedu;
    std::string WariantFormularza;
    std::string CelZlozenia;
    // The taxpayer's NIP, always shown (empty when missing).
    std::string NIP;
    // The taxpayer's full name; for the report's summary only (the file's information lists
    // the header's fields and the NIP, as the JSON result does).
    std::string PelnaNazwa;
    // Present when the header has a KodFormularza element: its text and the wersjaSchemy
    // attribute (empty when absent).
    std::optional<std::string> KodFormularza;
    std::optional<std::string> wersjaSchemy;
    // Counted by the business checks after the walk; no value before that.
    std::optional<std::int64_t> Liczba_dziennikow;
    std::optional<std::int64_t> Liczba_zapisow_na_kontach;
    std::optional<std::int64_t> Liczba_kont_ZOiS;
    std::optional<std::int64_t> Liczba_kontrahentow;

    bool operator==(const HeaderData&) const = default;
};

// The fields in their fixed order, texts only: the empty header fields are left out, the
// NIP is always there, the counts are written in decimal digits.
nlohmann::ordered_json header_to_json(const HeaderData& header);

}  // namespace veltrona::model
