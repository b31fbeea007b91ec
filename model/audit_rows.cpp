/*
 * Converts table rows to JSON objects with fixed Polish keys, and reads a reconciliation row back
 * from that form. row_to_json and reconciliation_row_from_json must agree on keys and types, since
 * a row written by one is parsed by the other.
 */
#include "model/audit_rows.h"

namespace veltrona::model {

using Json = nlohmann::ordered_json;

Json control_sums_to_json(const std::vector<ControlSum>& sums) {
    Json object = Json::object();
    for (const ControlSum& sum : sums) {
        // Keyed by field name, so a second sum with the same field would replace the first.
        object[sum.field] = {{"deklarowane", sum.declared}, {"obliczone", sum.computed}, {"zgodność", sum.matches}};
    }
    return object;
}

Json row_to_json(const ReconciliationRow& row) {
    Json object = Json::object();
    object["konto"] = row.account;
    object["test"] = row.test;
    object["pole"] = row.field;
    object["w_xml"] = row.in_file;
    object["wyliczone"] = row.computed;
    object["roznica"] = row.difference;
    // A missing line is written as null, not left out, because the reader looks the key up with
    // at(), which throws when it is absent.
    object["wiersz"] = row.line ? Json(*row.line) : Json(nullptr);
    return object;
}

Json row_to_json(const TaxSummaryRow& row) {
    Json object = Json::object();
    object["znacznik"] = row.mark;
    object["pole_rpd"] = row.rpd_field;
    object["liczba_kont"] = row.accounts;
    object["netto_oznaczonych_kont"] = row.net_turnover;
    object["rpd"] = row.rpd;
    object["porownanie"] = row.comparison;
    object["roznica"] = row.difference;
    return object;
}

ReconciliationRow reconciliation_row_from_json(const Json& object) {
    // The values are matched to members by position, so their order must follow the declaration of
    // ReconciliationRow. A missing key or a value that is not a string throws.
    ReconciliationRow row{object.at("konto").get<std::string>(),   object.at("test").get<std::string>(),
                          object.at("pole").get<std::string>(),    object.at("w_xml").get<std::string>(),
                          object.at("wyliczone").get<std::string>(), object.at("roznica").get<std::string>(),
                          std::nullopt};
    if (const Json& line = object.at("wiersz"); !line.is_null()) row.line = line.get<long>();
    return row;
}

}  // namespace veltrona::model
