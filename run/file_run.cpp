#include "run/file_run.h"

#include "accounting/series_check.h"
#include "accounting/year_comparison.h"
#include "pipeline/pipeline.h"
#include "platform/worker_limits.h"
#include "run/ordered_jobs.h"

#include <algorithm>
#include <utility>

namespace veltrona::run {
namespace {

// A file's result with the figures the checks across files take from it.
struct CheckedFile {
    model::FileResult result;
    std::optional<model::YearFigures> figures;
};

}  // namespace

std::vector<model::CrossFileResult> run_files(const FileRunPlan& plan, const FileRunObserver& observer,
                                              std::stop_token stop) {
    const auto& files = plan.files;
    const bool compare_years = plan.previous_year_first && !files.empty();
    // With two files or more the files may be a series of periods: each keeps its figures per
    // account and its entry numbers (never the document) until all are read.
    const bool gather_figures = compare_years || files.size() >= 2;
    std::optional<accounting::PreviousYearCheck> previous_year;
    accounting::SeriesFigures series;
    run_in_order(
        files.size(),
        static_cast<int>(platform::workers_within_limits(static_cast<std::size_t>(std::max(1, plan.jobs)))),
        [&](std::size_t i) {
            if (stop.stop_requested()) throw RunStopped();
            if (observer.started) observer.started(i);
            CheckedFile checked;
            std::function<void(std::uint64_t)> position;
            if (observer.reading) position = [&observer, i](std::uint64_t at) { observer.reading(i, at); };
            try {
                checked.result = pipeline::validate_file(files[i], plan.schema_path, plan.schema, plan.accounting, nullptr,
                                                         gather_figures ? &checked.figures : nullptr, {}, position, stop);
            } catch (const pipeline::ReadingStopped&) {
                throw RunStopped();  // the file read in part is never handed over
            }
            return checked;
        },
        [&](std::size_t i, CheckedFile checked) {
            const std::string name = checked.result.filename;
            if (observer.finished) observer.finished(i, std::move(checked.result));
            if (!gather_figures) return;
            if (compare_years && i == 0)
                previous_year.emplace(name, checked.figures);
            else if (compare_years)
                previous_year->compare({name, checked.figures ? &*checked.figures : nullptr});
            series.add(name, std::move(checked.figures));
        });
    std::vector<model::CrossFileResult> compared;
    if (previous_year) compared.push_back(std::move(*previous_year).finish());
    for (auto& found : series.check()) compared.push_back(std::move(found));
    return compared;
}

}  // namespace veltrona::run
