// The accounting control inputs: one input holds the tolerance text, the PD map CSV and the
// expected RPD CSV, in this order, separated by lines "#--#". A missing or empty part stands
// for a file that is not given. The PD map is also read alone with very small limits, so that
// every limit of the CSV reader is reached by short inputs.
#include "accounting/control_csv.h"
#include "accounting/options.h"
#include "fuzz_support.h"

#include <optional>

namespace {

using namespace veltrona;

constexpr std::string_view kPartSeparator = "\n#--#\n";

constexpr accounting::CsvLimits kTinyLimits{
    .max_cell_bytes = 8, .max_record_bytes = 40, .max_file_bytes = 400, .max_records = 6};

std::optional<std::filesystem::path> control_file(const fuzz::ScratchFolder& scratch, const std::string& name,
                                                  const std::vector<std::string_view>& parts, std::size_t index) {
    if (index >= parts.size() || parts[index].empty()) return std::nullopt;
    return scratch.write(name, parts[index]);
}

// What a successful read promises: no more records than allowed, rows numbered in file
// order after the header, no cell above the cell limit, every header name readable.
void check_records(const std::vector<accounting::ControlRecord>& records, const accounting::CsvLimits& limits) {
    if (records.size() > limits.max_records) fuzz::fail("more records than max_records");
    std::size_t previous_row = 1;
    for (const auto& record : records) {
        if (record.row() <= previous_row) fuzz::fail("record rows not increasing after the header");
        previous_row = record.row();
        for (std::size_t column = 0; column < record.names().size(); ++column) {
            if (record.cell(column).size() > limits.max_cell_bytes) fuzz::fail("a cell above max_cell_bytes");
            record.cell(record.names()[column]);  // throws std::out_of_range when the name is lost
        }
    }
}

void load_all(const fuzz::ScratchFolder& scratch, const std::vector<std::string_view>& parts) {
    const auto pd_map = control_file(scratch, "mapa_pd.csv", parts, 1);
    const auto rpd = control_file(scratch, "rpd.csv", parts, 2);
    try {
        auto options = accounting::load_options(pd_map, rpd, parts[0]);
        if (options.tolerance < platform::Decimal::from_int(0) || options.tolerance > platform::Decimal::from_int(100)) {
            fuzz::fail("tolerance outside 0..100 accepted: " + options.tolerance.to_string());
        }
    } catch (const accounting::OptionsError&) {
    } catch (const accounting::ControlFileError&) {
    }
    if (!pd_map) return;
    try {
        check_records(accounting::csv_records(*pd_map, {"konto", "znacznik_pd"}, kTinyLimits), kTinyLimits);
    } catch (const accounting::OptionsError&) {
    } catch (const accounting::ControlFileError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ScratchFolder scratch;
    load_all(scratch, fuzz::split(fuzz::input_text(data, size), kPartSeparator));
    return 0;
}
