#pragma once
// Records sorted by key whatever their number: they gather in memory up to a budget, are
// sorted and written to disk as a run whenever the budget is reached, and are read back
// merged from all runs in key order. Every run of one spill lives in one anonymous temporary
// file, which disappears with the spill on every path out.

#include "platform/temp_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::compare {

struct SpillRecord {
    std::string key;      // compared byte by byte; unique within a spill
    std::string payload;
};

class SortedSpill {
public:
    // `budget_bytes`: the memory the records waiting to be written may take.
    explicit SortedSpill(std::size_t budget_bytes);
    SortedSpill(SortedSpill&&) noexcept;
    SortedSpill& operator=(SortedSpill&&) noexcept;
    ~SortedSpill();

    void add(std::string key, std::string payload);  // throws std::system_error (a full disk)
    // Writes what is still in memory as the last run; no more records may be added after.
    void finish();

    std::size_t records() const { return records_; }
    std::size_t runs() const { return runs_.size(); }
    std::size_t largest_buffer_bytes() const { return largest_held_; }  // the most held in memory at once

    // Reads the records of all runs in key order; made after finish(). Its buffers share
    // the spill's budget between the runs (at least 4 KiB each).
    class Reader {
    public:
        bool next(SpillRecord& record);  // false after the last record
        Reader(Reader&&) noexcept;
        ~Reader();

    private:
        friend class SortedSpill;
        struct Cursor;
        Reader(const platform::AnonymousTempFile* file, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs,
               std::size_t buffer_bytes);
        std::vector<std::unique_ptr<Cursor>> cursors_;
        std::vector<std::size_t> heap_;  // cursors holding a record, smallest key on top
    };
    Reader read() const;

private:
    void spill_run();

    std::size_t budget_;
    std::size_t held_ = 0;
    std::size_t largest_held_ = 0;
    std::size_t records_ = 0;
    std::vector<SpillRecord> buffer_;
    std::unique_ptr<platform::AnonymousTempFile> file_;
    std::uint64_t end_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs_;  // offset and length of each run
};

}  // namespace veltrona::compare
