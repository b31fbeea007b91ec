#pragma once
// The reading of an input file a few blocks ahead of its user, on a thread of its own: each
// block is read and hashed (InputFile::take_block) and screened there, and handed over in
// order. The thread stops and is joined when the object goes, wherever the user stopped.

#include "platform/input_file.h"
#include "platform/xml_screen.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace veltrona::platform {

class ReadAhead {
public:
    struct Block {
        std::vector<char> bytes;          // the first `size` bytes were read
        std::size_t size = 0;             // 0 at the end of the file, or with an error
        std::uint64_t end_position = 0;   // bytes of the reading up to this block's end
        std::error_code error;
        bool refused = false;             // the screen refuses the document within this block
        XmlScreen screen_after;           // the screen having seen every block up to this one
        std::exception_ptr failure;       // what the reading thread threw instead
        // Nothing follows this block.
        bool last() const { return size == 0 || error || refused || failure; }
    };

    // Starts reading `file`, positioned at the start of a reading; `screen` has seen nothing.
    ReadAhead(InputFile& file, const XmlScreen& screen);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block in order, waiting for it; it stays valid until release(). After a
    // last() block nothing may be asked.
    const Block& next();
    // Gives back the block next() handed out, for the thread to read into again.
    void release();

    static constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 16;

private:
    void run();
    void fill(Block& block);

    static constexpr std::size_t BLOCKS = 4;
    InputFile& file_;
    XmlScreen screen_;                  // the reading thread's own
    std::array<Block, BLOCKS> blocks_;
    std::mutex mutex_;
    std::condition_variable filled_, emptied_;
    std::size_t first_ = 0;   // the block next() hands out
    std::size_t ready_ = 0;   // blocks read and not given back
    bool quit_ = false;
    std::thread thread_;      // last: it starts once everything above exists
};

}  // namespace veltrona::platform
