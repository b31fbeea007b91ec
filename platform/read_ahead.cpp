/*
 * A thread reads and screens the file into a ring of blocks, which the user takes in the same
 * order. The count ready_, guarded by mutex_, decides who may touch a slot: the thread fills one
 * only while fewer than BLOCKS are ready, the user looks at one only while some are. Without
 * release(), next() returns the same block again.
 */
#include "platform/read_ahead.h"

namespace veltrona::platform {

ReadAhead::ReadAhead(InputFile& file, const XmlScreen& screen) : file_(file), screen_(screen) {
    for (Block& block : blocks_) block.bytes.resize(BLOCK_BYTES);
    thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    emptied_.notify_one();
    thread_.join();
}

void ReadAhead::run() {
    for (std::size_t slot = 0;; slot = (slot + 1) % BLOCKS) {
        {
            std::unique_lock lock(mutex_);
            emptied_.wait(lock, [this] { return quit_ || ready_ < BLOCKS; });
            if (quit_) return;
        }
        // The slot is free: the user has given it back and will not look at it until posted.
        Block& block = blocks_[slot];
        // Filled without the lock, so the user can take and give back other blocks meanwhile.
        fill(block);
        {
            std::lock_guard lock(mutex_);
            ++ready_;
        }
        filled_.notify_one();
        // Nothing raises ready_ after this, so next() would wait forever once the last block is
        // released.
        if (block.last()) return;
    }
}

void ReadAhead::fill(Block& block) {
    block.size = 0;
    block.error.clear();
    block.refused = false;
    block.failure = nullptr;
    try {
        block.size = file_.take_block(block.bytes.data(), block.bytes.size(), block.error);
        block.end_position = file_.position();
        if (!block.error && block.size > 0) {
            screen_.feed(std::string_view(block.bytes.data(), block.size));
            block.refused = screen_.refused();
        }
        block.screen_after = screen_;
    } catch (...) {
        // An exception leaving the thread would end the program.
        block.failure = std::current_exception();
    }
}

const ReadAhead::Block& ReadAhead::next() {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [this] { return ready_ > 0; });
    return blocks_[first_];
}

void ReadAhead::release() {
    {
        std::lock_guard lock(mutex_);
        first_ = (first_ + 1) % BLOCKS;
        --ready_;
    }
    emptied_.notify_one();
}

}  // namespace veltrona::platform
