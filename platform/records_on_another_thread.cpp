#include "platform/records_on_another_thread.h"


#include <system_error>

namespace veltrona::platform {
namespace {

// Enough batches for the parser to run ahead while one is handled; each is reused.
constexpr std::size_t BATCHES = 4;
// About a few hundred journal entries: few hand-overs, little memory.
constexpr std::uint32_t ELEMENTS_PER_BATCH = 8192;

}  // namespace

RecordsOnAnotherThread::RecordsOnAnotherThread(XmlRecordHandler& handler) : handler_(handler) {
    for (std::size_t i = 0; i < BATCHES; ++i) {
        batches_.push_back(std::make_unique<Batch>());
        free_.push_back(batches_.back().get());
    }
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // Without a thread of its own the reading hands every record over at once.
    }
}

RecordsOnAnotherThread::~RecordsOnAnotherThread() {
    if (!worker_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        if (filling_ != nullptr && !filling_->records.empty()) ready_.push_back(filling_);
        filling_ = nullptr;
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void RecordsOnAnotherThread::root(XmlElement root) {
    drain();
    handler_.root(root);
    validation_wanted_.store(handler_.wants_validation(), std::memory_order_release);
}

void RecordsOnAnotherThread::record(XmlElement record) {
    if (!worker_.joinable()) {
        handler_.record(record);
        return;
    }
    if (filling_ == nullptr && (filling_ = take_free_batch()) == nullptr) {
        drain();  // reports the failure
        return;
    }
    Batch& batch = *filling_;
    // Built in the batch by the reading: nothing to copy.
    if (record.belongs_to(batch.tree)) {
        batch.records.push_back(record.index());
        return;
    }
    // The record's parents as shallow copies: the root first, then its container if any.
    const XmlElement parent = record.parent();
    if (batch.tree.size() == 0) {
        XmlElement root = parent;
        while (root.parent()) root = root.parent();
        batch.tree.append_copy(nullptr, root, true);
    }
    XmlElement under = batch.tree.top();
    if (parent && !parent.is_top()) {
        if (batch.container == XmlRecord::NONE) {
            batch.tree.append_copy(under, parent, true);
            batch.container = batch.tree.size() - 1;
        }
        under = batch.tree.element(batch.container);
    }
    batch.records.push_back(batch.tree.size());
    batch.tree.append_copy(under, record);
    if (batch.tree.size() >= ELEMENTS_PER_BATCH) submit();
}

void RecordsOnAnotherThread::schema_error(XmlError entry, const xmlNode* element) {
    handler_.schema_error(std::move(entry), element);
}

bool RecordsOnAnotherThread::wants_validation_settled() {
    drain();
    return handler_.wants_validation();
}

void RecordsOnAnotherThread::end() {
    drain();
    handler_.end();
}

XmlRecord* RecordsOnAnotherThread::next_tree(XmlRecord& current) {
    if (!worker_.joinable()) return nullptr;
    // The reading goes on in the batch until it is full; the first record, read in the
    // reading's own tree, was copied into a batch, which goes now.
    if (filling_ != nullptr && &current == &filling_->tree && current.size() < ELEMENTS_PER_BATCH) return &current;
    if (filling_ != nullptr) submit();
    filling_ = take_free_batch();
    if (filling_ == nullptr) {
        drain();  // reports the failure
        return nullptr;
    }
    return &filling_->tree;
}

RecordsOnAnotherThread::Batch* RecordsOnAnotherThread::take_free_batch() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty() || failure_ != nullptr; });
    if (failure_ != nullptr) return nullptr;
    Batch* batch = free_.front();
    free_.pop_front();
    batch->tree.clear();
    batch->records.clear();
    batch->container = XmlRecord::NONE;
    return batch;
}

void RecordsOnAnotherThread::submit() {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(filling_);
        filling_ = nullptr;
    }
    changed_.notify_all();
}

void RecordsOnAnotherThread::drain() {
    if (!worker_.joinable()) return;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return (ready_.empty() && !busy_) || failure_ != nullptr; });
    }
    // The batch being filled stays with the reading, which may still build in it: its
    // records are handled here, the thread being idle.
    if (filling_ != nullptr && failure_ == nullptr) {
        try {
            for (const std::uint32_t record : filling_->records) handler_.record(filling_->tree.element(record));
        } catch (...) {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        filling_->records.clear();
        validation_wanted_.store(handler_.wants_validation(), std::memory_order_release);
    }
    std::lock_guard lock(mutex_);
    if (failure_ != nullptr && !failure_reported_) {
        failure_reported_ = true;
        std::rethrow_exception(failure_);
    }
}

void RecordsOnAnotherThread::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !ready_.empty() || stopping_; });
        if (ready_.empty()) return;  // stopping, and everything was handled
        Batch* batch = ready_.front();
        ready_.pop_front();
        busy_ = true;
        lock.unlock();
        if (failure_ == nullptr) {
            try {
                for (const std::uint32_t record : batch->records) handler_.record(batch->tree.element(record));
                validation_wanted_.store(handler_.wants_validation(), std::memory_order_release);
            } catch (...) {
                std::lock_guard failed(mutex_);
                failure_ = std::current_exception();
            }
        }
        lock.lock();
        busy_ = false;
        free_.push_back(batch);
        changed_.notify_all();
    }
}

}  // namespace veltrona::platform
