#pragma once
// Consistency checks that one document allows on its own: control sums, account and
// contractor cross-references, contractors' NIP, duplicate accounts, debit against credit.

#include "model/result.h"

#include "model/element.h"

#include <memory>
#include <string_view>

namespace veltrona::core {

// Ten ASCII digits, the first not 0, with a correct check digit.
bool valid_polish_nip(std::string_view value);

// The business stage: header data and periods first, then the checks above.
void check_business(model::Element root, model::FileResult& result);

// The same stage fed part by part: the header, then every element of the document in
// document order (a whole subtree at a time, in any number of calls), then the end.
class BusinessChecks {
public:
    explicit BusinessChecks(model::FileResult& result);
    ~BusinessChecks();
    BusinessChecks(const BusinessChecks&) = delete;
    BusinessChecks& operator=(const BusinessChecks&) = delete;

    // Metadata and periods from the root's first Naglowek and Podmiot1.
    void header(model::Element root);
    // `top` and every element below it.
    void walk(model::Element top);
    // The control section (the root's first Ctrl), references, duplicates, debit and credit.
    void finish(model::Element root);

    struct Walk;  // what the walk gathers

private:
    model::FileResult& result_;
    std::unique_ptr<Walk> walk_;
};

}  // namespace veltrona::core
