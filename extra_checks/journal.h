#pragma once
// Journal entries (Dziennik): entry numbers, dates and the postings (KontoZapis) of each entry.

#include "extra_checks/dates.h"
#include "extra_checks/numbering.h"
#include "model/result.h"
#include "platform/compact_string_map.h"

#include "model/element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace veltrona::extra_checks::detail {

class JournalChecks {
public:
    // With the file's creation date, booking dates after it are reported; without it, not.
    explicit JournalChecks(std::optional<Date> creation_date) : creation_date_(creation_date) {}

    // Checks one entry; entries are given in document order.
    void check(model::Element entry, model::FileResult& result);

    // After the last entry: gaps among the numeric entry numbers of each journal.
    void report_numbering_gaps(model::FileResult& result) { numbering_.report(result); }

    std::int64_t entries() const { return entries_; }
    // Postings that are direct children of an entry.
    std::int64_t postings() const { return postings_; }

private:
    // Journals are few and entries many: an entry keeps its journal as a position in
    // journal_names_.
    struct FirstBearer {
        std::uint32_t journal = 0;
        long line = 0;
    };
    std::uint32_t journal_id(std::string_view journal);

    void check_number(std::string_view number, std::string_view journal, long line, model::FileResult& result);
    void check_postings(std::string_view number, model::FileResult& result);
    // The line of an earlier posting of the current entry with this Z_1, after noting it.
    std::optional<long> note_posting_id(std::string_view id, long line);

    std::optional<Date> creation_date_;
    std::int64_t entries_ = 0;
    std::int64_t postings_ = 0;
    // Entry number (D_1) to the journal and line of the first entry that bore it.
    platform::CompactStringMap<FirstBearer> first_bearer_;
    std::vector<std::string> journal_names_;
    std::unordered_map<std::string, std::uint32_t> journal_ids_;
    std::uint32_t last_journal_ = 0;  // the journal looked up last
    NumberingGaps numbering_;
    // Working sets of the current entry, kept to reuse their memory.
    std::vector<model::Element> entry_postings_;
    // Z_1 of the current entry's postings (views into its record) with their lines:
    // searched in turn while they are few, in the table beside once there are many.
    std::vector<std::pair<std::string_view, long>> posting_ids_;
    std::unordered_map<std::string_view, long> posting_line_by_id_;
};

}  // namespace veltrona::extra_checks::detail
