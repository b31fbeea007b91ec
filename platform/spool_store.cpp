#include "platform/spool_store.h"

#include "platform/temp_folder.h"

#include <algorithm>
#include <utility>

namespace veltrona::platform {

std::shared_ptr<SpoolStore> SpoolStore::shared() {
    // Only a weak reference stays here: the store and its file live as long as some spool
    // holds them, and the next spool after that starts a fresh, empty file.
    static std::mutex mutex;
    static std::weak_ptr<SpoolStore> current;
    std::lock_guard lock(mutex);
    auto store = current.lock();
    if (!store) {
        store = std::make_shared<SpoolStore>(temporary_folder());
        current = store;
    }
    return store;
}

SpoolStore::SpoolStore(const std::filesystem::path& folder) : file_(folder) {}

std::uint64_t SpoolStore::reserve_chunk() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
        std::uint64_t offset = free_.back();
        free_.pop_back();
        return offset;
    }
    std::uint64_t offset = end_;
    end_ += CHUNK_SIZE;
    return offset;
}

void SpoolStore::release_chunks(const std::vector<std::uint64_t>& chunks) noexcept {
    std::lock_guard lock(mutex_);
    for (std::uint64_t offset : chunks) file_.discard(offset, CHUNK_SIZE);
    try {
        free_.insert(free_.end(), chunks.begin(), chunks.end());
    } catch (...) {
        // Without memory for the free list the chunks are simply not reused.
    }
}

std::uint64_t SpoolStore::extent() const {
    std::lock_guard lock(mutex_);
    return end_;
}

Spool::Spool() : Spool(SpoolStore::shared()) {}

Spool::Spool(std::shared_ptr<SpoolStore> store) : store_(std::move(store)) {}

Spool::~Spool() { release(); }

Spool::Spool(Spool&& other) noexcept
    : store_(std::move(other.store_)), chunks_(std::move(other.chunks_)), size_(std::exchange(other.size_, 0)) {
    other.chunks_.clear();
}

Spool& Spool::operator=(Spool&& other) noexcept {
    if (this != &other) {
        release();
        store_ = std::move(other.store_);
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void Spool::release() noexcept {
    if (store_ && !chunks_.empty()) store_->release_chunks(chunks_);
    chunks_.clear();
    size_ = 0;
}

void Spool::append(std::string_view bytes) {
    constexpr std::uint64_t chunk = SpoolStore::CHUNK_SIZE;
    while (chunks_.size() * chunk < size_ + bytes.size()) chunks_.push_back(store_->reserve_chunk());
    // The size moves on only once every byte is written, so a failure leaves no part behind;
    // the chunks reserved stay with the spool and serve the next append.
    std::uint64_t position = size_;
    while (!bytes.empty()) {
        std::uint64_t within = position % chunk;
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), chunk - within));
        store_->write_at(chunks_[position / chunk] + within, bytes.substr(0, piece));
        bytes.remove_prefix(piece);
        position += piece;
    }
    size_ = position;
}

std::size_t Spool::read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
    if (offset >= size_) return 0;
    constexpr std::uint64_t chunk = SpoolStore::CHUNK_SIZE;
    std::uint64_t within = offset % chunk;
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>({size, chunk - within, size_ - offset}));
    return store_->read_at(chunks_[offset / chunk] + within, buffer, wanted);
}

bool LineReader::next(std::string& line) {
    line.clear();
    for (;;) {
        auto newline = buffer_.find('\n', buffer_pos_);
        if (newline != std::string::npos) {
            line.append(buffer_, buffer_pos_, newline - buffer_pos_);
            buffer_pos_ = newline + 1;
            return true;
        }
        line.append(buffer_, buffer_pos_, std::string::npos);
        buffer_.resize(SpoolStore::CHUNK_SIZE);
        std::size_t got = spool_->read_at(offset_, buffer_.data(), buffer_.size());
        offset_ += got;
        buffer_.resize(got);
        buffer_pos_ = 0;
        if (got == 0) return !line.empty();
    }
}

}  // namespace veltrona::platform
