#pragma once
// Spools for records that do not fit in memory. Every spool of the process lives in one
// shared anonymous temporary file, handed out in fixed-size chunks, so the number of open
// descriptors stays at one however many spools exist, and nothing is left on disk
// whatever way the process ends.

#include "platform/temp_file.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace veltrona::platform {

// One anonymous file cut into chunks. Chunks given back are punched out of the file
// (their disk space returns to the system) and handed out again. The file is closed,
// and thereby removed, when the store goes; spools hold the store by shared ownership.
// Thread-safe.
class SpoolStore {
public:
    static constexpr std::uint64_t CHUNK_SIZE = 16 * 1024;

    // The store that the spools of this process share; a new one (with a new file) when
    // no spool holds the previous one any more. Throws std::system_error.
    static std::shared_ptr<SpoolStore> shared();

    explicit SpoolStore(const std::filesystem::path& folder);  // throws std::system_error
    SpoolStore(const SpoolStore&) = delete;
    SpoolStore& operator=(const SpoolStore&) = delete;

    // The file offset of a chunk for one spool's use: a free one, or a new one at the end.
    std::uint64_t reserve_chunk();
    // Chunks that a spool no longer needs: their disk space goes back and they are reused.
    void release_chunks(const std::vector<std::uint64_t>& chunks) noexcept;
    void write_at(std::uint64_t offset, std::string_view bytes) { file_.write_at(offset, bytes); }
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const {
        return file_.read_at(offset, buffer, size);
    }
    // Bytes of the file handed out as chunks so far, in use or free.
    std::uint64_t extent() const;

private:
    AnonymousTempFile file_;
    mutable std::mutex mutex_;
    std::uint64_t end_ = 0;
    std::vector<std::uint64_t> free_;
};

// A growing sequence of bytes in the shared store, owned by one holder (a result's
// findings, say). Appends are all or nothing: a failed append leaves no part behind.
class Spool {
public:
    Spool();  // in SpoolStore::shared()
    explicit Spool(std::shared_ptr<SpoolStore> store);
    ~Spool();
    Spool(Spool&& other) noexcept;
    Spool& operator=(Spool&& other) noexcept;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void append(std::string_view bytes);  // throws std::system_error (a full disk, for instance)
    std::uint64_t size() const { return size_; }
    // Reads up to `size` bytes at `offset`, never past the end of a chunk; 0 at the end.
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) const;

private:
    void release() noexcept;

    std::shared_ptr<SpoolStore> store_;
    std::vector<std::uint64_t> chunks_;  // file offsets of the chunks, in order
    std::uint64_t size_ = 0;
};

// Reads a spool line by line from its start; several readers may run side by side.
class LineReader {
public:
    explicit LineReader(const Spool& spool) : spool_(&spool) {}
    // The next line without its LF, or false at the end.
    bool next(std::string& line);

private:
    const Spool* spool_;
    std::uint64_t offset_ = 0;
    std::string buffer_;
    std::size_t buffer_pos_ = 0;
};

}  // namespace veltrona::platform
