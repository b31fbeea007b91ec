/*
 * Passes blocks of logged events round a cycle between two threads. The reading's thread fills the
 * block at filling_, submit() queues it in ready_ and takes an empty one from free_, and work()
 * replays it into the judge and gives it back. mutex_ guards the queues and flags, while a block's
 * contents need no lock because one thread at a time holds the block. Each event first gets its
 * words from room(), then copies its texts with keep(), and raises `used` last. If the thread did
 * not start, element and text events go straight to the judge.
 */
#include "platform/judge_on_another_thread.h"

#include <algorithm>
#include <system_error>

namespace veltrona::platform {
namespace {

// Enough blocks for the reading to run ahead while one is judged; each is reused.
constexpr std::size_t BLOCKS = 4;
// Blocks of a few thousand elements: few hand-overs, and they stay in the caches.
constexpr std::size_t WORDS_PER_BLOCK = 64 * 1024;
constexpr std::size_t BYTES_PER_BLOCK = 256 * 1024;
// Beyond the block's share: an event is written whole once it fits here.
constexpr std::size_t SPARE_WORDS = 1024;

enum Kind : std::uint64_t { START, TEXT, END, RECORDS };

// The round trip through an integer keeps null pointers too, such as the prefix of an attribute
// that has none.
std::uint64_t _word(const xmlChar* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }
const xmlChar* _pointer(std::uint64_t word) {
    return reinterpret_cast<const xmlChar*>(static_cast<std::uintptr_t>(word));
}

static_assert(sizeof(std::uintptr_t) <= sizeof(std::uint64_t));

// XML's white space, as element content allows it between children.
bool _all_space(std::string_view text) {
    // Most such runs are a line end and the indentation of the next line.
    static constexpr std::string_view SPACES = "                                                                ";
    // For a line end and four spaces this compares four bytes at once; the upper limit on the size
    // keeps memcmp inside SPACES.
    if (text.size() > 1 && text.size() <= SPACES.size() + 1 && text[0] == '\n' &&
        std::memcmp(text.data() + 1, SPACES.data(), text.size() - 1) == 0) {
        return true;
    }
    // Tabs, carriage returns, blank lines and deeper indentation are settled here, byte by byte.
    // An empty text counts as white space.
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return false;
    }
    return true;
}

}  // namespace

JudgeOnAnotherThread::Block::Block()
    : words(new std::uint64_t[WORDS_PER_BLOCK + SPARE_WORDS]),
      capacity(WORDS_PER_BLOCK + SPARE_WORDS),
      bytes(new char[BYTES_PER_BLOCK]),
      bytes_capacity(BYTES_PER_BLOCK) {}

void JudgeOnAnotherThread::Block::grow_bytes(std::size_t needed) {
    // From 262144 bytes, a need of 300000 gives 524288 and a need of 700000 gives exactly 700000.
    // Offsets already logged stay valid because the used bytes keep their places, and the block
    // keeps its larger size when reused.
    const std::size_t capacity = std::max(2 * bytes_capacity, needed);
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), bytes.get(), bytes_used);
    bytes = std::move(grown);
    bytes_capacity = capacity;
}

JudgeOnAnotherThread::JudgeOnAnotherThread(XmlStreamJudge& judge) : judge_(judge) {
    // The other blocks are made when the reading needs them.
    blocks_.push_back(std::make_unique<Block>());
    filling_ = blocks_.back().get();
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // Without a thread of its own every event goes to the judge at once.
    }
}

JudgeOnAnotherThread::~JudgeOnAnotherThread() {
    if (!threaded()) return;
    {
        // The flags change under the mutex so that the thread cannot miss the wake-up between
        // testing its condition and going to sleep. A replay under way is finished first; the join
        // then keeps the members alive until the thread is done with them.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        discarding_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void JudgeOnAnotherThread::start_element(const xmlChar* local_name, const xmlChar* uri, int namespace_count,
                                         const xmlChar** namespaces, int attribute_count,
                                         const xmlChar** attributes) {
    if (!threaded()) {
        judge_.start_element(local_name, uri, namespace_count, namespaces, attribute_count, attributes);
        return;
    }
    // Five words of header, two per namespace (prefix and URI) and five per attribute: one
    // namespace and two attributes take 5 + 2 + 10 = 17. replay() steps by the same numbers, so
    // both must change together.
    const std::size_t count = 5 + 2 * static_cast<std::size_t>(namespace_count) + 5 * static_cast<std::size_t>(attribute_count);
    // The parent is marked before the new element gets its own entry, which would otherwise take
    // the mark.
    if (!had_child_.empty()) had_child_.back() = 1;
    had_child_.push_back(0);
    // Room comes before keep(): room() may submit the block and move to another, and the offsets
    // must refer to the block that holds the event's words.
    std::uint64_t* word = room(count);
    *word++ = START;
    *word++ = static_cast<std::uint64_t>(namespace_count);
    *word++ = static_cast<std::uint64_t>(attribute_count);
    *word++ = _word(local_name);
    *word++ = _word(uri);
    for (int i = 0; i < 2 * namespace_count; ++i) *word++ = _word(namespaces[i]);
    for (int i = 0; i < attribute_count; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        // libxml2 gives a value as a start and an end pointer, without a terminating zero, so the
        // length is their difference.
        const auto length = static_cast<std::size_t>(attribute[4] - attribute[3]);
        *word++ = _word(attribute[0]);
        *word++ = _word(attribute[1]);
        *word++ = _word(attribute[2]);
        *word++ = keep(attribute[3], length);
        *word++ = length;
    }
    filling_->used += count;
    if (full()) submit();
}

void JudgeOnAnotherThread::characters(std::string_view text) {
    if (!threaded()) {
        judge_.characters(text);
        return;
    }
    // White space before the first child is still logged, since the element may turn out to hold
    // only text.
    if (!had_child_.empty() && had_child_.back() != 0 && _all_space(text)) return;
    std::uint64_t* word = room(3);
    word[0] = TEXT;
    word[1] = keep(text.data(), text.size());
    word[2] = text.size();
    filling_->used += 3;
    if (full()) submit();
}

void JudgeOnAnotherThread::end_element() {
    if (!threaded()) {
        judge_.end_element();
        return;
    }
    if (!had_child_.empty()) had_child_.pop_back();
    *room(1) = END;
    ++filling_->used;
    if (full()) submit();
}

void JudgeOnAnotherThread::records_handed_over(long count) {
    if (!threaded()) return;
    // The count takes its place among the events, so the thread learns it just before judging
    // whatever follows. The block is not submitted here even when full; the next event or settle()
    // does that.
    std::uint64_t* word = room(2);
    word[0] = RECORDS;
    word[1] = static_cast<std::uint64_t>(count);
    filling_->used += 2;
}

bool JudgeOnAnotherThread::finish() {
    if (!threaded()) return judge_.finish();
    settle();
    // After settle() the thread has no block left to judge, so the judge can be called from this
    // thread; one that has rejected is not asked to finish.
    return !rejected() && judge_.finish();
}

bool JudgeOnAnotherThread::rejected() const {
    return threaded() ? rejected_.load(std::memory_order_acquire) : judge_.rejected();
}

long JudgeOnAnotherThread::records_before_rejection() const {
    return threaded() ? rejected_after_records_.load(std::memory_order_acquire) : -1;
}

void JudgeOnAnotherThread::settle() {
    if (!threaded()) return;
    wait_idle();
    std::lock_guard lock(mutex_);
    // An exception from the judge was caught on the other thread; it is thrown again here, on the
    // caller's, and only the first time.
    if (failure_ != nullptr && !failure_reported_) {
        failure_reported_ = true;
        std::rethrow_exception(failure_);
    }
}

void JudgeOnAnotherThread::stop() {
    if (!threaded()) return;
    std::unique_lock lock(mutex_);
    discarding_ = true;
    // Only a replay already begun is waited for. Blocks still queued are later taken and returned
    // without being read, so the parser's names are not touched after this returns.
    changed_.wait(lock, [this] { return !busy_; });
}

bool JudgeOnAnotherThread::full() const {
    return filling_->used >= WORDS_PER_BLOCK || filling_->bytes_used >= BYTES_PER_BLOCK;
}

std::uint64_t* JudgeOnAnotherThread::room_in_next_block(std::size_t count) {
    // An empty block is not submitted; it is enlarged below if the event needs it. Replacing the
    // words loses nothing, because no event is in the block at that point.
    if (filling_->used > 0) submit();
    Block& block = *filling_;
    if (count > block.capacity) {
        block.words.reset(new std::uint64_t[count]);
        block.capacity = count;
    }
    return block.words.get() + block.used;
}

void JudgeOnAnotherThread::submit() {
    std::unique_lock lock(mutex_);
    ready_.push_back(filling_);
    changed_.notify_all();
    if (free_.empty() && blocks_.size() < BLOCKS) {
        blocks_.push_back(std::make_unique<Block>());
        free_.push_back(blocks_.back().get());
    }
    // With all the blocks in use the reading waits here, which bounds the memory when judging is
    // slower than parsing.
    changed_.wait(lock, [this] { return !free_.empty(); });
    filling_ = free_.front();
    free_.pop_front();
    filling_->used = 0;
    filling_->bytes_used = 0;
}

void JudgeOnAnotherThread::wait_idle() {
    // The part-filled block must be queued first, or its events would stay unjudged; submit()
    // takes the mutex itself, so this comes before the lock.
    if (filling_->used > 0) submit();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.empty() && !busy_; });
}

void JudgeOnAnotherThread::replay(const Block& block) {
    const std::uint64_t* word = block.words.get();
    const std::uint64_t* const end = word + block.used;
    const char* const bytes = block.bytes.get();
    while (word != end) {
        switch (*word) {
        case START: {
            const auto namespace_count = static_cast<int>(word[1]);
            const auto attribute_count = static_cast<int>(word[2]);
            const xmlChar* local_name = _pointer(word[3]);
            const xmlChar* uri = _pointer(word[4]);
            word += 5;
            namespaces_.clear();
            for (int i = 0; i < 2 * namespace_count; ++i) namespaces_.push_back(_pointer(*word++));
            attributes_.clear();
            for (int i = 0; i < attribute_count; ++i, word += 5) {
                // Offsets become pointers only now, when the block's bytes no longer move.
                const auto* value = reinterpret_cast<const xmlChar*>(bytes + word[3]);
                attributes_.insert(attributes_.end(),
                                   {_pointer(word[0]), _pointer(word[1]), _pointer(word[2]), value, value + word[4]});
            }
            judge_.start_element(local_name, uri, namespace_count, namespaces_.data(), attribute_count,
                                 attributes_.data());
            break;
        }
        case TEXT:
            judge_.characters(std::string_view(bytes + word[1], word[2]));
            word += 3;
            break;
        case END:
            judge_.end_element();
            ++word;
            break;
        default:  // RECORDS
            records_seen_ = static_cast<long>(word[1]);
            word += 2;
            // A count is not an event for the judge, so the rejection test below is skipped.
            continue;
        }
        if (judge_.rejected()) {
            // The count is stored before the flag, so a reader that sees the rejection also sees
            // its count: after RECORDS 3, a rejected START leaves 3.
            rejected_after_records_.store(records_seen_, std::memory_order_release);
            rejected_.store(true, std::memory_order_release);
            return;
        }
    }
}

void JudgeOnAnotherThread::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !ready_.empty() || stopping_; });
        if (stopping_) return;
        Block* block = ready_.front();
        ready_.pop_front();
        // Relaxed order is enough, as this same thread sets rejected_.
        const bool judge = !discarding_ && failure_ == nullptr && !rejected_.load(std::memory_order_relaxed);
        // Set under the same lock as the pop, so wait_idle() cannot find the queue empty and the
        // thread idle while a block is about to be judged.
        busy_ = judge;
        lock.unlock();
        if (judge) {
            try {
                replay(*block);
            } catch (...) {
                std::lock_guard failed(mutex_);
                failure_ = std::current_exception();
            }
        }
        lock.lock();
        busy_ = false;
        // Blocks skipped without judging come back as well; otherwise submit() would wait forever
        // after a rejection, a failure or a stop.
        free_.push_back(block);
        changed_.notify_all();
    }
}

}  // namespace veltrona::platform
