#pragma once
// The KSeF number of each journal entry (D_12): its checksum, the NIP it starts with, the
// date it carries, and whose NIP that is.

#include "extra_checks/dates.h"
#include "model/result.h"

#include "model/element.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veltrona::extra_checks::detail {

class KsefChecks {
public:
    using NipTest = bool (*)(std::string_view);

    // The taxpayer's NIP (empty when the file has none) and the file's creation date (dates
    // after it are reported; without it, not).
    KsefChecks(NipTest valid_nip, std::string subject_nip, std::optional<Date> creation_date)
        : valid_nip_(valid_nip), subject_nip_(std::move(subject_nip)), creation_date_(creation_date) {}

    // A contractor (Kontrahent) seen before the entries that name it: its Polish NIP, if it has one.
    void note_contractor(model::Element contractor);

    // Checks the entry's D_12, when it has one of the shape the schema describes (any other
    // shape is the schema's to report).
    void check(model::Element entry, model::FileResult& result) const;

private:
    NipTest valid_nip_;
    std::string subject_nip_;
    std::optional<Date> creation_date_;
    // Contractor code (T_1) to its Polish NIP.
    std::unordered_map<std::string, std::string> contractor_nips_;
};

}  // namespace veltrona::extra_checks::detail
