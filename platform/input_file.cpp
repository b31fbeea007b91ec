/*
 * Opens a regular file once and serves repeated readings of it, each bounded by left_, which
 * starts at the size recorded at the opening. rewind() begins a reading; take_block() takes bytes,
 * lowers left_ and feeds the hash, and read() wraps it with the stop check and the position note.
 * The reading that first brings left_ to zero settles sha256_, and later ones leave it alone.
 */
#include "platform/input_file.h"

#include <algorithm>
#include <vector>

namespace veltrona::platform {

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
    bool regular = false;
    fd_ = open_for_reading_at_once(path, open_error_, regular);
    if (!fd_) return;
    if (!regular) {
        fd_.reset();
        open_error_.clear();
        return;
    }
    opened_ = state_of(fd_, open_error_);
    if (open_error_) fd_.reset();
    left_ = opened_.size;
}

void InputFile::rewind(std::error_code& error) {
    seek_to_start(fd_, error);
    left_ = error ? 0 : opened_.size;
    // A reading left halfway has already fed the hash, so the hash starts afresh at every rewind
    // until a digest is kept.
    if (sha256_) return;
    reading_hash_ = Sha256();
    if (left_ == 0 && !error) sha256_ = reading_hash_.hex_digest();  // an empty file
}

std::size_t InputFile::read(char* buffer, std::size_t size, std::error_code& error) {
    error.clear();
    if (refuse_if_stopped()) {
        error = std::make_error_code(std::errc::operation_canceled);
        return 0;
    }
    const std::size_t got = take_block(buffer, size, error);
    if (got > 0) note_position(position());
    return got;
}

bool InputFile::refuse_if_stopped() {
    if (stop_.stop_requested()) stopped_ = true;
    return stopped_;
}

std::size_t InputFile::take_block(char* buffer, std::size_t size, std::error_code& error) {
    error.clear();
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
    if (wanted == 0) return 0;
    const std::size_t got = read_some(fd_, buffer, wanted, error);
    left_ -= got;
    if (!sha256_ && !error) {
        reading_hash_.update(std::string_view(buffer, got));
        if (left_ == 0) sha256_ = reading_hash_.hex_digest();
    }
    return got;
}

std::optional<std::string> InputFile::sha256() {
    if (sha256_ || !fd_) return sha256_;
    std::error_code error;
    rewind(error);
    std::vector<char> block(1 << 16);
    while (!error && left_ > 0) {
        // A file cut short since the opening can give 0 bytes without an error while left_ is
        // still positive; without the break the loop would not end.
        if (read(block.data(), block.size(), error) == 0) break;
    }
    return sha256_;
}

FileChange InputFile::changes() const {
    FileChange change;
    if (!fd_) return change;
    std::error_code error;
    // The error is looked at after the call has set it, so a failed query counts as a change
    // whatever state came back.
    change.contents = state_of(fd_, error) != opened_ || error;
    change.renamed = state_of(path_, error) != opened_ || error;
    return change;
}

}  // namespace veltrona::platform
