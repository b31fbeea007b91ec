#pragma once
// The later stages of a file's checks run under a guard: an error inside a stage becomes
// one warning, the stage ends there, and the other stages go on.

#include "model/result.h"
#include "platform/errors.h"

#include <exception>
#include <string>

namespace veltrona::pipeline {

struct StageLabels {
    const model::FindingKind& kind;
    const char* prefix;
};

inline constexpr StageLabels BUSINESS_STAGE{model::finding::NIEPELNA_KONTROLA, "Nie udalo sie dokonczyc kontroli danych: "};
inline constexpr StageLabels AUDIT_STAGE{model::finding::NIEPELNA_KONTROLA_KSIEGOWA, "Nie ukonczono audytu ksiegowego: "};
inline constexpr StageLabels EXTRA_STAGE{model::finding::NIEPELNA_KONTROLA_DODATKOWA, "Nie ukonczono kontroli dodatkowych: "};

// One stage's guard over its steps; after a failed step the later ones are skipped.
class StageGuard {
public:
    explicit StageGuard(StageLabels labels) : labels_(labels) {}

    template <class Step>
    void run(model::FileResult& result, Step&& step) {
        if (failed_) return;
        try {
            step();
        } catch (const std::exception& error) {
            failed_ = true;
            result.add(labels_.kind,
                       std::string(labels_.prefix) + platform::exception_type_name(error) + ": " + error.what());
        }
    }

    bool failed() const { return failed_; }

private:
    StageLabels labels_;
    bool failed_ = false;
};

}  // namespace veltrona::pipeline
