/*
 * Sorts the elements of a document into a Ledger as they are handed over one at a time.
 * note_ledger_element picks the way by local name: account records go into the AccountRegister,
 * postings into running totals under their Z_3 code, whether or not the chart has that code. The
 * two halves meet only in resolve_accounts, which must run after the last element and before
 * own_totals or has_unreadable_posting is asked. OffBalanceCodes keeps its own sets and shares
 * with the register the rule that the first record of a code decides.
 */
#include "accounting/register.h"

#include "accounting/options.h"
#include "model/element.h"
#include "model/tax_marks.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <algorithm>

namespace veltrona::accounting {
namespace {

void _register_account(model::Element element, std::string code, AccountRegister& accounts) {
    AccountRecord record{.code = std::move(code),
                         .line = line_of(element),
                         .parent = model::child_text(element, "S_3"),
                         .tag = platform::to_upper(model::child_text(element, "S_12_3")),
                         .tag_kr = platform::to_upper(model::child_text(element, "S_12_1")),
                         .name = model::child_text(element, "S_2"),
                         .tag_2 = model::child_text(element, "S_12_2")};
    std::array<Amount, 8> values;
    for (std::size_t i = 0; i < FIELD_NAMES.size(); ++i) values[i] = number(model::child_text(element, FIELD_NAMES[i]));
    accounts.add(std::move(record), values);
}

void _note_posting(const PostingFields& fields, Ledger& ledger) {
    if (fields.code.empty()) return;
    const Amount& debit = fields.debit;
    const Amount& credit = fields.credit;
    // The entry is made before the amounts are looked at, so a code whose postings all fail still
    // has one, with unreadable set and readable false.
    CodePostings& postings = ledger.postings.value(ledger.postings.insert(fields.code).first);
    // One unreadable side drops the whole posting: with Z_4 of 100 and an unreadable Z_7, neither
    // total changes.
    if (!debit || !credit) {
        postings.unreadable = true;
        return;
    }
    // Counts codes, not postings: three readable postings of one code raise the counter by 1.
    if (!postings.readable) {
        postings.readable = true;
        ++ledger.codes_with_readable_postings;
    }
    postings.totals.debit += *debit;
    postings.totals.credit += *credit;
}

}  // namespace

bool AccountRegister::add(AccountRecord record, const std::array<Amount, 8>& values) {
    // The index stored is the position the record is about to take. A duplicate returns before any
    // vector grows, which keeps accounts_ and slots_ parallel.
    auto [position, inserted] = index_.try_emplace(record.code, accounts_.size());
    if (!inserted) return false;
    std::array<std::uint32_t, 8> slots;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The slot is the pool's size before the push. With 5 amounts pooled and only S_4 and S_8
        // present, they get slots 5 and 6 and the other six fields NO_AMOUNT.
        slots[i] = values[i] ? static_cast<std::uint32_t>(amounts_.size()) : NO_AMOUNT;
        if (values[i]) amounts_.push_back(*values[i]);
    }
    slots_.push_back(slots);
    accounts_.push_back(std::move(record));
    return true;
}

void AccountRegister::reserve(std::size_t count) {
    accounts_.reserve(count);
    slots_.reserve(count);
    amounts_.reserve(count);  // at least one amount per account is usual
    index_.reserve(count);
}

std::optional<std::size_t> AccountRegister::find(std::string_view code) const {
    auto it = index_.find(code);
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

// The pointer leads into the pool, which a later add may reallocate, so it must not be held across
// one.
const platform::Decimal* AccountRegister::value(std::size_t index, Field field) const {
    const std::uint32_t slot = slots_[index][static_cast<std::size_t>(field)];
    return slot == NO_AMOUNT ? nullptr : &amounts_[slot];
}

void Ledger::resolve_accounts() {
    // Sized by the register as it is now; an account added later has no place here until the next
    // call. The pointers set below lead into postings.
    own_totals_.assign(accounts.size(), nullptr);
    has_unreadable_.assign(accounts.size(), false);
    for (std::size_t index = 0; index < accounts.size(); ++index) {
        const std::optional<std::uint32_t> code = postings.find(accounts[index].code);
        if (!code) continue;
        const CodePostings& of = postings.value(*code);
        if (of.readable) own_totals_[index] = &of.totals;
        has_unreadable_[index] = of.unreadable;
    }
}

std::optional<long> line_of(model::Element element) {
    const long line = element.line();
    return line > 0 ? std::optional<long>(line) : std::nullopt;
}

std::pair<Amount, Amount> debit_credit(model::Element element, std::string_view debit_field,
                                        std::string_view credit_field) {
    // An omitted side must become 0 rather than no value, or _note_posting would reject an
    // ordinary posting that carries only Z_4 or only Z_7.
    auto read = [element](std::string_view field) -> Amount {
        const std::string_view text = model::child_view(element, field);
        return text.empty() ? Amount(platform::Decimal()) : number(text);
    };
    return {read(debit_field), read(credit_field)};
}

PostingFields read_posting(model::Element posting) {
    auto [debit, credit] = debit_credit(posting, "Z_4", "Z_7");
    return {posting, model::child_view(posting, "Z_3"), std::move(debit), std::move(credit)};
}

LedgerElement note_ledger_element(model::Element element, Ledger& ledger, const PostingFields* read) {
    const std::string_view name = model::localname(element);
    if (name == "KontoZapis") {
        if (read != nullptr) {
            _note_posting(*read, ledger);
        } else {
            _note_posting(read_posting(element), ledger);
        }
    } else if (name == "Dziennik") {
        return LedgerElement::journal_entry;
    } else if (model::is_chart_account_name(name)) {
        std::string code = model::child_text(element, "S_1");
        // _register_account reports nothing back, so growth of the register tells a new account
        // from a repeated or empty code, which ends as other.
        const std::size_t before = ledger.accounts.size();
        if (!code.empty()) _register_account(element, std::move(code), ledger.accounts);
        if (ledger.accounts.size() > before) return LedgerElement::new_account;
    }
    return LedgerElement::other;
}

void OffBalanceCodes::note_registered(const AccountRegister& accounts) {
    for (std::size_t index = 0; index < accounts.size(); ++index) {
        const AccountRecord& account = accounts[index];
        // The insert stands first so that every code is marked as seen, whatever its tag. A code
        // first seen without the off-balance mark stays out even if a later record has it.
        if (seen_.insert(account.code).second && model::is_off_balance_mark(account.tag)) off_balance_.insert(account.code);
    }
}

void OffBalanceCodes::note(model::Element element) {
    if (!model::is_chart_account_name(model::localname(element))) return;
    std::string code = model::child_text(element, "S_1");
    if (code.empty() || !seen_.insert(code).second) return;
    // The register holds its tags upper-cased already; read straight from the element, the tag
    // needs it here.
    if (model::is_off_balance_mark(platform::to_upper(model::child_text(element, "S_12_3")))) off_balance_.insert(std::move(code));
}

}  // namespace veltrona::accounting
