/*
 * Implements an external merge sort. add() gathers records until the next one would exceed the
 * budget, then spill_run() sorts them and appends them to the temporary file as one run of
 * length-prefixed records. read() opens a cursor on each run, and next() uses a heap of cursor
 * indexes to hand out the smallest key among the runs' current records. finish() must come between
 * the last add() and read(), or the records still in memory are missing from the merge. A Reader
 * keeps a plain pointer to the spill's file, so the spill must outlive it.
 */
#include "compare/sorted_spill.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace veltrona::compare {
namespace {

// What a record costs in memory beyond its bytes: the two strings' own parts and the vector.
constexpr std::size_t RECORD_OVERHEAD = sizeof(SpillRecord) + 32;
constexpr std::size_t MIN_READ_BUFFER = 4 * 1024;
constexpr std::size_t MAX_READ_BUFFER = 64 * 1024;

// High byte first: 300 is stored as 00 00 01 2C. The cast drops anything above 32 bits, which is
// why add() refuses longer strings.
void append_length(std::string& out, std::size_t length) {
    const auto value = static_cast<std::uint32_t>(length);
    char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                     static_cast<char>(value)};
    out.append(bytes, 4);
}

std::uint32_t length_at(const char* at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

}  // namespace

SortedSpill::SortedSpill(std::size_t budget_bytes) : budget_(std::max<std::size_t>(budget_bytes, 1)) {}
SortedSpill::SortedSpill(SortedSpill&&) noexcept = default;
SortedSpill& SortedSpill::operator=(SortedSpill&&) noexcept = default;
SortedSpill::~SortedSpill() = default;

void SortedSpill::add(std::string key, std::string payload) {
    const std::size_t cost = key.size() + payload.size() + RECORD_OVERHEAD;
    if (key.size() > UINT32_MAX || payload.size() > UINT32_MAX) throw std::length_error("record too long to spill");
    // With a budget of 1000, 700 held and a cost of 400, the 700 go to disk first and 400 are held
    // afterwards. The test on held_ lets a record larger than the whole budget in when nothing is
    // waiting, without writing an empty run.
    if (held_ > 0 && held_ + cost > budget_) spill_run();
    buffer_.push_back({std::move(key), std::move(payload)});
    held_ += cost;
    largest_held_ = std::max(largest_held_, held_);
    ++records_;
}

void SortedSpill::finish() {
    if (!buffer_.empty()) spill_run();
}

void SortedSpill::spill_run() {
    std::sort(buffer_.begin(), buffer_.end(), [](const SpillRecord& a, const SpillRecord& b) { return a.key < b.key; });
    if (!file_) file_ = std::make_unique<platform::AnonymousTempFile>();
    const std::uint64_t start = end_;
    // Written in pieces of about the read buffer's size, so writing needs little beside the records.
    std::string piece;
    for (const SpillRecord& record : buffer_) {
        append_length(piece, record.key.size());
        append_length(piece, record.payload.size());
        piece += record.key;
        piece += record.payload;
        if (piece.size() >= MAX_READ_BUFFER) {
            file_->write_at(end_, piece);
            end_ += piece.size();
            piece.clear();
        }
    }
    if (!piece.empty()) {
        file_->write_at(end_, piece);
        end_ += piece.size();
    }
    runs_.emplace_back(start, end_ - start);
    // Swapping with an empty vector returns the memory itself; clear() would keep the capacity,
    // which held_ no longer counts.
    std::vector<SpillRecord>().swap(buffer_);
    held_ = 0;
}

// One run read front to back through a buffer.
struct SortedSpill::Reader::Cursor {
    const platform::AnonymousTempFile* file;
    std::uint64_t position;
    std::uint64_t end;
    std::size_t buffer_bytes;
    std::string buffer;
    std::size_t used = 0;
    SpillRecord current;

    // Makes `count` bytes available from `used` on; false when the run ends first.
    bool ensure(std::size_t count) {
        if (buffer.size() - used >= count) return true;
        buffer.erase(0, used);
        used = 0;
        while (buffer.size() < count && position < end) {
            // Asks for what is missing or a full buffer, whichever is more, but stops at the run's
            // end, because the next run's bytes follow directly in the same file.
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max(count - buffer.size(), buffer_bytes), end - position));
            const std::size_t old = buffer.size();
            buffer.resize(old + want);
            const std::size_t got = file->read_at(position, buffer.data() + old, want);
            buffer.resize(old + got);
            // A short read just goes round the loop again; a read of nothing would repeat for
            // ever, so it ends here.
            if (got == 0) throw std::runtime_error("a spilled run ended early");
            position += got;
        }
        return buffer.size() >= count;
    }

    bool advance() {
        if (!ensure(8)) return false;
        const std::size_t key_length = length_at(buffer.data() + used);
        const std::size_t payload_length = length_at(buffer.data() + used + 4);
        if (!ensure(8 + key_length + payload_length)) throw std::runtime_error("a spilled run ended early");
        // Taken only after the second ensure(), which may shift or reallocate the buffer and so
        // invalidate earlier pointers into it.
        const char* at = buffer.data() + used + 8;
        current.key.assign(at, key_length);
        current.payload.assign(at + key_length, payload_length);
        used += 8 + key_length + payload_length;
        // A large record leaves a large buffer behind: give it back.
        if (buffer.capacity() > 2 * buffer_bytes && buffer.size() - used < buffer_bytes) {
            std::string rest(buffer, used);
            buffer.swap(rest);
            used = 0;
        }
        return true;
    }
};

SortedSpill::Reader::Reader(const platform::AnonymousTempFile* file,
                            const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs, std::size_t buffer_bytes) {
    for (const auto& [offset, length] : runs) {
        auto cursor = std::make_unique<Cursor>(Cursor{file, offset, offset + length, buffer_bytes, {}, 0, {}});
        if (cursor->advance()) {
            cursors_.push_back(std::move(cursor));
            heap_.push_back(cursors_.size() - 1);
        }
    }
    // The standard heap puts the greatest element on top, so the comparison is reversed to bring
    // up the smallest key.
    auto later = [this](std::size_t a, std::size_t b) { return cursors_[a]->current.key > cursors_[b]->current.key; };
    std::make_heap(heap_.begin(), heap_.end(), later);
}

SortedSpill::Reader::Reader(Reader&&) noexcept = default;
SortedSpill::Reader::~Reader() = default;

bool SortedSpill::Reader::next(SpillRecord& record) {
    if (heap_.empty()) return false;
    auto later = [this](std::size_t a, std::size_t b) { return cursors_[a]->current.key > cursors_[b]->current.key; };
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const std::size_t top = heap_.back();
    Cursor& cursor = *cursors_[top];
    record.key.swap(cursor.current.key);
    record.payload.swap(cursor.current.payload);
    // pop_heap has moved this cursor's index to the back, outside the heap, so its key may change
    // before push_heap sorts it in again.
    if (cursor.advance()) {
        std::push_heap(heap_.begin(), heap_.end(), later);
    } else {
        heap_.pop_back();
        // The finished cursor stays in cursors_, since removing it would shift the indexes in
        // heap_; just its buffer is released.
        cursor.buffer = std::string();
    }
    return true;
}

SortedSpill::Reader SortedSpill::read() const {
    // A budget of 1 MiB over 32 runs gives 32 KiB each; over 1024 runs the share of 1 KiB is
    // raised to 4 KiB, so the buffers then exceed the budget. Without runs there is nothing to
    // divide by, and the reader is empty from the start.
    const std::size_t per_run = runs_.empty() ? MAX_READ_BUFFER : budget_ / runs_.size();
    return Reader(file_.get(), runs_, std::clamp(per_run, MIN_READ_BUFFER, MAX_READ_BUFFER));
}

}  // namespace veltrona::compare
