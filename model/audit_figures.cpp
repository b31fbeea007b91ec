/*
 * Turns the audit's figures and the supplementary checks' counters into one JSON object whose keys
 * keep the order in which they are assigned here. Moving an assignment therefore moves the key in
 * the output. Each input may be missing, and a missing one adds no key.
 */
#include "model/audit_figures.h"

namespace veltrona::model {

nlohmann::ordered_json figures_to_json(const std::optional<AuditFigures>& audit,
                                       const std::optional<ExtraCheckFigures>& extra, std::int64_t hidden_rows) {
    // Starting from object() makes the result {} and not null when both inputs are missing.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (audit) {
        const AuditFigures& a = *audit;
        object["kont"] = a.kont;
        object["kont_koncowych"] = a.kont_koncowych;
        object["kont_z_ksiegowaniami"] = a.kont_z_ksiegowaniami;
        object["sprawdzone_obroty"] = a.sprawdzone_obroty;
        object["pomiete_obroty"] = a.pomiete_obroty;
        object["sprawdzone_salda"] = a.sprawdzone_salda;
        object["sprawdzone_syntetyki"] = a.sprawdzone_syntetyki;
        object["sprawdzone_dekrety"] = a.sprawdzone_dekrety;
        object["pomiete_dekrety_pozabilansowe"] = a.pomiete_dekrety_pozabilansowe;
        // This count comes from the caller, not from the audit's figures, and is written only when
        // those are present.
        object["niepokazane_roznice"] = hidden_rows;
        object["mapa_pd"] = a.mapa_pd;
        object["oczekiwane_rpd"] = a.oczekiwane_rpd;
        object["tolerancja"] = a.tolerancja;
        // A figure without a value loses its key altogether, which keeps "not reached" apart from
        // a real false or 0.
        if (a.pelny_rok_obrotowy) object["pelny_rok_obrotowy"] = *a.pelny_rok_obrotowy;
        if (a.rok_podatkowy_zgodny_z_okresem) object["rok_podatkowy_zgodny_z_okresem"] = *a.rok_podatkowy_zgodny_z_okresem;
        if (a.sprawdzone_syntetyki_v3) object["sprawdzone_syntetyki_v3"] = *a.sprawdzone_syntetyki_v3;
        if (a.grupy_pd) object["grupy_pd"] = *a.grupy_pd;
    }
    if (extra) {
        nlohmann::ordered_json counters = nlohmann::ordered_json::object();
        // Three outcomes stay distinct: no extra figures give no key, figures with `written` false
        // give an empty map, and finished checks give the counters with their note.
        if (extra->written) {
            counters["sprawdzone_dzienniki"] = extra->sprawdzone_dzienniki;
            counters["sprawdzone_zapisy_Z1"] = extra->sprawdzone_zapisy_Z1;
            counters["identyczne_rekordy_kontrahentow"] = extra->identyczne_rekordy_kontrahentow;
            counters["uwaga_o_numeracji"] = NUMBERING_NOTE;
        }
        object["kontrole_dodatkowe"] = std::move(counters);
    }
    return object;
}

}  // namespace veltrona::model
