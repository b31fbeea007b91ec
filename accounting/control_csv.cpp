#include "accounting/control_csv.h"

#include "accounting/options.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "platform/unique_fd.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <stdexcept>
#include <unordered_set>

namespace veltrona::accounting {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
constexpr std::uint64_t kMebibyte = std::uint64_t{1} << 20;

std::string _limit_text(std::uint64_t bytes) {
    if (bytes >= kMebibyte && bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MiB";
    return std::to_string(bytes) + " B";
}

// The bytes of a file, checked to be UTF-8 as they are read, with a byte-order mark at the
// start skipped. Reads in chunks, so memory does not grow with the file.
class Utf8File {
public:
    Utf8File(const std::filesystem::path& path, const std::string& name, const CsvLimits& limits)
        : path_(path), name_(name), max_bytes_(limits.max_file_bytes), buffer_(kChunkBytes) {
        std::error_code error;
        file_ = platform::open_for_reading(path, error);
        if (error) throw ControlFileError(error.value(), path_);
        _fill();
        if (size_ >= 3 && buffer_[0] == '\xEF' && buffer_[1] == '\xBB' && buffer_[2] == '\xBF') {
            position_ = offset_ = 3;
        }
    }
    // The next byte, or -1 at the end of the file.
    int next() {
        if (position_ == size_ && !_fill()) {
            if (continuations_left_ > 0) _not_utf8(sequence_start_);
            return -1;
        }
        if (offset_ >= max_bytes_) {
            throw OptionsError("Za duzy plik kontrolny " + name_ + " (limit " + _limit_text(max_bytes_) + ").");
        }
        auto byte = static_cast<unsigned char>(buffer_[position_++]);
        _check(byte, offset_++);
        return byte;
    }

private:
    // Refills the buffer until it is full or the file ends; false when nothing more came.
    bool _fill() {
        position_ = size_ = 0;
        while (size_ < buffer_.size()) {
            std::error_code error;
            const std::size_t count = platform::read_some(file_, buffer_.data() + size_, buffer_.size() - size_, error);
            if (error) throw ControlFileError(error.value(), path_);
            if (count == 0) break;
            size_ += count;
        }
        return size_ > 0;
    }

    // Well-formed UTF-8: no stray continuation bytes, no overlong forms, no encoded
    // surrogates, nothing above U+10FFFF.
    void _check(unsigned char byte, std::uint64_t offset) {
        if (continuations_left_ > 0) {
            if (byte < low_ || byte > high_) _not_utf8(sequence_start_);
            --continuations_left_;
            low_ = 0x80;
            high_ = 0xBF;
            return;
        }
        if (byte < 0x80) return;
        sequence_start_ = offset;
        if (byte >= 0xC2 && byte <= 0xDF) {
            continuations_left_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            continuations_left_ = 2;
            if (byte == 0xE0) low_ = 0xA0;   // shorter forms are overlong
            if (byte == 0xED) high_ = 0x9F;  // U+D800..U+DFFF are surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            continuations_left_ = 3;
            if (byte == 0xF0) low_ = 0x90;
            if (byte == 0xF4) high_ = 0x8F;  // nothing above U+10FFFF
        } else {
            _not_utf8(offset);
        }
    }

    [[noreturn]] void _not_utf8(std::uint64_t offset) const {
        throw OptionsError("Plik kontrolny nie jest tekstem UTF-8: " + name_ + " (bajt " + std::to_string(offset) +
                           ").");
    }

    std::filesystem::path path_;
    std::string name_;
    std::uint64_t max_bytes_;
    std::vector<char> buffer_;
    platform::UniqueFd file_;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    std::uint64_t offset_ = 0;  // file offset of the next byte
    int continuations_left_ = 0;
    unsigned char low_ = 0x80;  // range of the next continuation byte
    unsigned char high_ = 0xBF;
    std::uint64_t sequence_start_ = 0;
};

// Records of CSV text: the double quote quotes, a doubled one inside quotes stands for
// one, quoted cells may hold the separator and line breaks, lines end in CR LF, LF or CR.
// A quote inside an unquoted cell is an ordinary character, and text after a closing
// quote joins the cell. Blank lines are skipped and take no row number.
class CsvReader {
public:
    // `head` holds the bytes already taken from the file (its first line).
    CsvReader(std::string head, Utf8File& rest, char separator, const std::string& name, const CsvLimits& limits)
        : head_(std::move(head)), rest_(rest), separator_(separator), name_(name), limits_(limits) {}

    // The cells of the next record (quotes removed, nothing trimmed), or false at the end.
    bool next(std::vector<std::string>& cells) {
        cells.clear();
        cell_.clear();
        std::size_t bytes = 0;
        State state = State::start_record;
        for (;;) {
            int c = _byte();
            if (skip_lf_) {
                skip_lf_ = false;
                if (c == '\n') continue;  // second half of a CR LF line end
            }
            if (c < 0) {
                if (state == State::start_record) return false;
                return _finish(cells);  // the last line had no line end, or a quote stayed open
            }
            const bool line_end = c == '\r' || c == '\n';
            if (line_end && state != State::in_quoted) {
                skip_lf_ = c == '\r';
                if (state == State::start_record) continue;  // a blank line
                return _finish(cells);
            }
            if (++bytes > limits_.max_record_bytes) {
                _fail("Za dlugi wiersz w " + name_ + ", wiersz " + std::to_string(row_ + 1) + " (limit " +
                      _limit_text(limits_.max_record_bytes) + ").");
            }
            const char ch = static_cast<char>(c);
            switch (state) {
            case State::start_record:
            case State::start_field:
                if (ch == '"') {
                    state = State::in_quoted;
                } else if (ch == separator_) {
                    _save(cells);
                    state = State::start_field;
                } else {
                    _append(ch);
                    state = State::in_field;
                }
                break;
            case State::in_field:
                if (ch == separator_) {
                    _save(cells);
                    state = State::start_field;
                } else {
                    _append(ch);
                }
                break;
            case State::in_quoted:
                if (ch == '"') {
                    state = State::quote_in_quoted;
                } else {
                    _append(ch);
                }
                break;
            case State::quote_in_quoted:
                if (ch == '"') {
                    _append(ch);
                    state = State::in_quoted;
                } else if (ch == separator_) {
                    _save(cells);
                    state = State::start_field;
                } else {
                    _append(ch);
                    state = State::in_field;
                }
                break;
            }
        }
    }

    // Row number of the record last returned: the first record is row 1.
    std::size_t row() const { return row_; }

private:
    enum class State { start_record, start_field, in_field, in_quoted, quote_in_quoted };

    int _byte() {
        if (head_position_ < head_.size()) return static_cast<unsigned char>(head_[head_position_++]);
        return rest_.next();
    }

    void _append(char ch) {
        if (cell_.size() >= limits_.max_cell_bytes) {
            _fail("Za dluga komorka w " + name_ + ", wiersz " + std::to_string(row_ + 1) + " (limit " +
                  _limit_text(limits_.max_cell_bytes) + ").");
        }
        cell_.push_back(ch);
    }

    void _save(std::vector<std::string>& cells) {
        cells.push_back(cell_);
        cell_.clear();
    }

    bool _finish(std::vector<std::string>& cells) {
        _save(cells);
        ++row_;
        return true;
    }

    [[noreturn]] static void _fail(const std::string& message) { throw OptionsError(message); }

    std::string head_;
    std::size_t head_position_ = 0;
    Utf8File& rest_;
    char separator_;
    const std::string& name_;
    const CsvLimits& limits_;
    std::string cell_;
    bool skip_lf_ = false;
    std::size_t row_ = 0;
};

// The first line as written, its line end included when there is one.
std::string _first_line(Utf8File& file, const std::string& name, const CsvLimits& limits) {
    std::string line;
    for (int c = file.next(); c >= 0; c = file.next()) {
        line.push_back(static_cast<char>(c));
        if (c == '\r' || c == '\n') break;
        if (line.size() > limits.max_record_bytes) {
            throw OptionsError("Za dlugi wiersz w " + name + ", wiersz 1 (limit " +
                               _limit_text(limits.max_record_bytes) + ").");
        }
    }
    return line;
}

char _separator(std::string_view first_line) {
    if (first_line.find(';') != std::string_view::npos) return ';';
    if (first_line.find('\t') != std::string_view::npos) return '\t';
    return ',';
}

// Header names trimmed and lower-cased; they must be distinct and hold both required names.
std::shared_ptr<const std::vector<std::string>> _header(const std::vector<std::string>& cells,
                                                        const std::pair<std::string, std::string>& required,
                                                        const std::string& name) {
    auto names = std::make_shared<std::vector<std::string>>();
    std::unordered_set<std::string> seen;
    bool distinct = true;
    for (const auto& cell : cells) {
        names->push_back(platform::to_lower(platform::trim(cell)));
        distinct = distinct && seen.insert(names->back()).second;
    }
    if (!distinct || !seen.contains(required.first) || !seen.contains(required.second)) {
        throw OptionsError("Nieprawidlowe naglowki CSV: " + name + "; wymagane: " + required.first + ", " +
                           required.second);
    }
    return names;
}

}  // namespace

ControlFileError::ControlFileError(int error_number, const std::filesystem::path& path)
    : std::system_error(error_number, std::generic_category()), text_(platform::os_error_text(error_number, path)) {}

ControlRecord::ControlRecord(std::shared_ptr<const std::vector<std::string>> names, std::size_t row,
                             std::string cells, std::vector<std::uint32_t> cell_ends)
    : names_(std::move(names)), row_(row), cells_(std::move(cells)), cell_ends_(std::move(cell_ends)) {}

std::string_view ControlRecord::cell(std::size_t column) const {
    if (column >= names_->size()) throw std::out_of_range("control record has no column " + std::to_string(column));
    if (column >= cell_ends_.size()) return {};
    std::size_t begin = column == 0 ? 0 : cell_ends_[column - 1];
    return std::string_view(cells_).substr(begin, cell_ends_[column] - begin);
}

std::string_view ControlRecord::cell(std::string_view name) const {
    for (std::size_t column = 0; column < names_->size(); ++column) {
        if ((*names_)[column] == name) return cell(column);
    }
    throw std::out_of_range("control record has no column " + std::string(name));
}

std::vector<ControlRecord> csv_records(const std::filesystem::path& path,
                                        const std::pair<std::string, std::string>& required,
                                        const CsvLimits& limits) {
    const std::string name = platform::utf8_of(path.filename());
    Utf8File file(path, name, limits);
    std::string first_line = _first_line(file, name, limits);
    // Only the first line decides: a file whose first line is blank is empty even if data follows.
    if (platform::is_blank(first_line)) throw OptionsError("Plik CSV jest pusty: " + platform::utf8_of(path));
    const char separator = _separator(first_line);

    CsvReader reader(std::move(first_line), file, separator, name, limits);
    std::vector<std::string> cells;
    reader.next(cells);  // the first line is not blank, so the header is there
    auto names = _header(cells, required, name);

    std::vector<ControlRecord> records;
    std::string text;
    std::vector<std::uint32_t> ends;
    while (reader.next(cells)) {
        const std::size_t row = reader.row();
        if (row - 1 > limits.max_records) {
            throw OptionsError("Za duzo wierszy w " + name + " (limit " + std::to_string(limits.max_records) + ").");
        }
        // Checked before the empty-record test: a line of separators alone can be too long.
        if (cells.size() > names->size()) {
            throw OptionsError("Za duzo kolumn w " + name + ", wiersz " + std::to_string(row) + ".");
        }
        text.clear();
        ends.clear();
        for (const auto& cell : cells) {
            text += platform::trim(cell);
            ends.push_back(static_cast<std::uint32_t>(text.size()));
        }
        if (text.empty()) continue;  // every cell empty: dropped, its row number used
        // Empty cells at the end read the same as missing ones; keep only what carries text.
        while (!ends.empty() && ends.back() == (ends.size() > 1 ? ends[ends.size() - 2] : 0)) ends.pop_back();
        records.emplace_back(names, row, text, ends);
    }
    return records;
}

platform::Decimal import_number(std::string_view raw) {
    std::string cleaned;
    for (std::string_view rest = platform::trim(raw); !rest.empty();) {
        if (rest.starts_with("\u00a0")) {
            rest.remove_prefix(2);
            continue;
        }
        if (rest.front() != ' ') cleaned.push_back(rest.front() == ',' ? '.' : rest.front());
        rest.remove_prefix(1);
    }
    auto value = number(cleaned);
    if (!value) throw OptionsError("Nieprawidlowa kwota w pliku kontrolnym: " + platform::quoted(raw));
    return *value;
}

}  // namespace veltrona::accounting
