/*
 * Writes the header data to a JSON object that keeps the order of insertion, so the order of the
 * statements here is the order of the output. Each kind of field has its own rule for being left
 * out: emptiness for texts, a missing value for optional ones.
 */
#include "model/header_data.h"

namespace veltrona::model {

nlohmann::ordered_json header_to_json(const HeaderData& header) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    const auto text_if_given = [&](const char* key, const std::string& value) {
        if (!value.empty()) object[key] = value;
    };
    const auto count_if_known = [&](const char* key, const std::optional<std::int64_t>& value) {
        // A count of 0 is known and comes out as "0"; without a value the key is left out.
        if (value) object[key] = std::to_string(*value);
    };
    text_if_given("DataOd", header.DataOd);
    text_if_given("DataDo", header.DataDo);
    text_if_given("RokDataOd", header.RokDataOd);
    text_if_given("RokDataDo", header.RokDataDo);
    text_if_given("RokPdDataOd", header.RokPdDataOd);
    text_if_given("RokPdDataDo", header.RokPdDataDo);
    text_if_given("DomyslnyKodWaluty", header.DomyslnyKodWaluty);
    text_if_given("KodUrzedu", header.KodUrzedu);
    text_if_given("WariantFormularza", header.WariantFormularza);
    text_if_given("CelZlozenia", header.CelZlozenia);
    object["NIP"] = header.NIP;
    // Presence decides here, not emptiness: an element without text still gives the key, with "".
    if (header.KodFormularza) object["KodFormularza"] = *header.KodFormularza;
    if (header.wersjaSchemy) object["wersjaSchemy"] = *header.wersjaSchemy;
    count_if_known("Liczba_dziennikow", header.Liczba_dziennikow);
    count_if_known("Liczba_zapisow_na_kontach", header.Liczba_zapisow_na_kontach);
    count_if_known("Liczba_kont_ZOiS", header.Liczba_kont_ZOiS);
    count_if_known("Liczba_kontrahentow", header.Liczba_kontrahentow);
    return object;
}

}  // namespace veltrona::model
