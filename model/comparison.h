#pragma once
// What a correction changes against the file it corrects: the two files' header facts, the
// accounts, journal entries and contractors added, removed and changed, and the control and
// RPD totals side by side. The first differences of each list are kept in memory for the
// report; every one of them is kept, one JSON line each, in a spool for the JSON result.

#include "platform/spool_store.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrona::model {

// Differences of one list kept in memory, for the report; the JSON result has them all.
inline constexpr std::size_t COMPARISON_SHOWN = 1000;

enum class Change { added, removed, changed };
// "dodane", "usunięte", "zmienione" / the JSON's "added", "removed", "changed".
std::string change_text(Change change);
std::string change_name(Change change);

// One field of a record in both files. A field a file lacks has no value there; `delta`
// (new minus old, in the amount's own scale) is given for amounts and counts whose both values
// are numbers, a missing one counting as zero.
struct FieldChange {
    std::string field;              // "S_4", "Z_4", "K_1"
    std::optional<int> posting;     // the posting's position (1, 2, ...) within its entry, for Z_ fields
    std::optional<std::string> old_value;
    std::optional<std::string> new_value;
    std::optional<std::string> delta;  // plain decimal text, e.g. "-120.00"

    bool differs() const { return old_value != new_value; }
    bool operator==(const FieldChange&) const = default;
};

// One account, entry or contractor that was added, removed or changed.
struct Difference {
    Change change = Change::changed;
    std::string key;      // S_1; "D_2 / D_1" of an entry; T_1
    int occurrence = 1;   // of an entry whose journal and number come more than once, in file order
    std::vector<FieldChange> fields;  // changed: the fields that differ; added or removed: all of them

    bool operator==(const Difference&) const = default;
};

nlohmann::ordered_json difference_to_json(const Difference& difference);

class DifferenceList {
public:
    DifferenceList() = default;
    DifferenceList(DifferenceList&&) noexcept = default;
    DifferenceList& operator=(DifferenceList&&) noexcept = default;

    void add(Difference difference);  // throws std::system_error when the spool cannot grow
    std::int64_t count(Change change) const { return counts_[static_cast<int>(change)]; }
    std::int64_t total() const { return counts_[0] + counts_[1] + counts_[2]; }
    const std::vector<Difference>& shown() const { return shown_; }  // the first COMPARISON_SHOWN
    // Every difference, one JSON object a line, in the order added.
    const platform::Spool& all() const { return all_; }

private:
    std::int64_t counts_[3] = {0, 0, 0};
    std::vector<Difference> shown_;
    platform::Spool all_;
};

// The header facts of one of the two files.
struct ComparedFile {
    std::string path;
    std::string nip;
    std::string year_from;    // RokDataOd
    std::string year_to;      // RokDataDo
    std::string period_from;  // DataOd
    std::string period_to;    // DataDo
    std::string purpose;      // CelZlozenia
    std::string created;      // DataWytworzeniaJPK
};

struct Comparison {
    ComparedFile original;
    ComparedFile correction;
    // False when the files could not be compared (unreadable, another taxpayer or period):
    // the lists and totals are then empty.
    bool compared = false;
    DifferenceList accounts;
    DifferenceList entries;
    DifferenceList contractors;
    std::vector<FieldChange> control;  // C_1..C_5, each whatever its change
    std::vector<FieldChange> rpd;      // K_1..K_8, each whatever its change

    // Compared, and not one list entry nor total differs.
    bool without_differences() const;
    std::int64_t totals_changed() const;  // control and RPD fields whose values differ
};

// "konta: dodane 1, usunięte 0, zmienione 2; zapisy: ...; kontrahenci: ...; sumy kontrolne i RPD:
// zmienione pola 3", "brak różnic między plikami" or "różnic nie ustalono".
std::string comparison_summary(const Comparison& comparison);

// A difference as people read it: "+1 234,50", "-0,10", "0,00"; the text itself when it is not a number.
std::string polish_delta(const std::string& delta);

}  // namespace veltrona::model
