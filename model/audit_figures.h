#pragma once
// The figures of the accounting audit and of the supplementary checks: how much was
// compared, skipped and found. Shown in the report under "Audyt księgowy - dane kontrolne"
// and written to the JSON result under "accounting", both under the keys below, in the
// order the audit fills them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace veltrona::model {

struct AuditFigures {
    std::int64_t kont = 0;                           // accounts of the chart
    std::int64_t kont_koncowych = 0;                 // leaf accounts
    std::int64_t kont_z_ksiegowaniami = 0;           // codes with postings, unknown codes included
    std::int64_t sprawdzone_obroty = 0;              // leaf turnover comparisons made
    std::int64_t pomiete_obroty = 0;                 // ... and skipped
    std::int64_t sprawdzone_salda = 0;               // balance equations tested
    std::int64_t sprawdzone_syntetyki = 0;           // parent turnovers of parents without postings
    std::int64_t sprawdzone_dekrety = 0;             // journal entries tested for balance
    std::int64_t pomiete_dekrety_pozabilansowe = 0;  // ... and skipped as off-balance
    bool mapa_pd = false;                            // a control map of tax marks was read
    bool oczekiwane_rpd = false;                     // a file of expected RPD values was read
    std::string tolerancja = "0";                    // the tolerance applied
    // Set once the audit has read the period; no value when it stopped before.
    std::optional<bool> pelny_rok_obrotowy;
    std::optional<bool> rok_podatkowy_zgodny_z_okresem;
    // All hierarchy comparisons; no value while none was made.
    std::optional<std::int64_t> sprawdzone_syntetyki_v3;
    // Rows of the tax summary; no value when the audit stopped before it.
    std::optional<std::int64_t> grupy_pd;

    bool operator==(const AuditFigures&) const = default;
};

// The supplementary checks' counters; `written` stays false when the checks stopped
// before their end (the report then shows an empty map).
struct ExtraCheckFigures {
    bool written = false;
    std::int64_t sprawdzone_dzienniki = 0;
    std::int64_t sprawdzone_zapisy_Z1 = 0;
    std::int64_t identyczne_rekordy_kontrahentow = 0;

    bool operator==(const ExtraCheckFigures&) const = default;
};

// The note that goes with the supplementary checks' counters.
inline constexpr const char* NUMBERING_NOTE =
    "Z_1 nie musi byc globalnie unikalne; D_1 tekstowe nie jest oceniane pod katem luk";

// The figures as one ordered map: the audit's (when it ran) with `hidden_rows` (the
// reconciliation rows beyond those kept in memory) after its journal counters, then the
// supplementary checks' under "kontrole_dodatkowe" (when they ran).
nlohmann::ordered_json figures_to_json(const std::optional<AuditFigures>& audit,
                                       const std::optional<ExtraCheckFigures>& extra, std::int64_t hidden_rows);

}  // namespace veltrona::model
