#pragma once
// Runs a judge of the streamed reading on a thread of its own. The reading logs each event
// into blocks (names and namespaces as the parser's interned pointers, texts and attribute
// values copied) and the thread replays the blocks into the judge in order, so validating
// costs the parser's thread little more than the copy. The verdict is the judge's: finish()
// waits until every event was judged. A rejection shows late, after more was read;
// records_before_rejection() says how many records the reading had handed over before the
// rejecting event, so that the reading decides as it would have at that event.
// The interned names belong to the parser: the reading calls stop() before the parser goes.
// When no thread can be started (a process limit), every event goes to the judge at once.

#include "platform/xml_stream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace veltrona::platform {

class JudgeOnAnotherThread final : public XmlStreamJudge {
public:
    explicit JudgeOnAnotherThread(XmlStreamJudge& judge);
    ~JudgeOnAnotherThread() override;
    JudgeOnAnotherThread(const JudgeOnAnotherThread&) = delete;
    JudgeOnAnotherThread& operator=(const JudgeOnAnotherThread&) = delete;

    void start_element(const xmlChar* local_name, const xmlChar* uri, int namespace_count, const xmlChar** namespaces,
                       int attribute_count, const xmlChar** attributes) override;
    void characters(std::string_view text) override;
    void end_element() override;
    void records_handed_over(long count) override;
    bool finish() override;
    bool rejected() const override;
    long records_before_rejection() const override;
    void settle() override;
    void stop() override;

private:
    // Events as 64-bit words: a kind, then its numbers and pointers; texts and attribute
    // values in `bytes`, by offset, since the string moves while it grows.
    // Left uninitialised, so that a small document touches only the memory it uses.
    struct Block {
        Block();
        std::unique_ptr<std::uint64_t[]> words;
        std::size_t capacity = 0;
        std::size_t used = 0;  // words holding events
        std::unique_ptr<char[]> bytes;
        std::size_t bytes_capacity = 0;
        std::size_t bytes_used = 0;
        void grow_bytes(std::size_t needed);
    };

    bool threaded() const { return worker_.joinable(); }
    bool full() const;
    // Room for `count` more words in the reading's block.
    std::uint64_t* room(std::size_t count) {
        Block& block = *filling_;
        if (block.used + count <= block.capacity) [[likely]] return block.words.get() + block.used;
        return room_in_next_block(count);
    }
    // The same once the reading's block is full; an element with very many attributes may
    // need a larger block.
    std::uint64_t* room_in_next_block(std::size_t count);
    // Copies a text into the reading's block and gives its offset there.
    std::uint64_t keep(const void* text, std::size_t length) {
        Block& block = *filling_;
        if (block.bytes_used + length > block.bytes_capacity) [[unlikely]] block.grow_bytes(block.bytes_used + length);
        const std::size_t at = block.bytes_used;
        std::memcpy(block.bytes.get() + at, text, length);
        block.bytes_used += length;
        return at;
    }
    void submit();
    void replay(const Block& block);
    void work();
    // Waits until the thread has judged every block handed over; the reading's block goes first.
    void wait_idle();

    XmlStreamJudge& judge_;
    std::vector<std::unique_ptr<Block>> blocks_;
    Block* filling_ = nullptr;  // the reading's thread logs into it
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block*> ready_;  // for the thread, in order
    std::deque<Block*> free_;
    bool busy_ = false;
    bool stopping_ = false;
    bool discarding_ = false;  // stop(): blocks not begun are dropped
    std::exception_ptr failure_;
    bool failure_reported_ = false;
    // Set by the thread once the judge rejected; read by the reading after every event.
    std::atomic<bool> rejected_{false};
    long records_seen_ = 0;  // the thread's count of records handed over before the current event
    std::atomic<long> rejected_after_records_{-1};
    // Per open element, whether a child element came: white space after one cannot change
    // the verdict (element content ignores it; any other content is invalid with the
    // child), so it is not logged.
    std::vector<char> had_child_;
    // The thread's scratch: libxml2's arrays rebuilt from a block.
    std::vector<const xmlChar*> namespaces_;
    std::vector<const xmlChar*> attributes_;
    std::thread worker_;
};

}  // namespace veltrona::platform
