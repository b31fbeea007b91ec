#pragma once
// Hands the records of a streamed reading to another handler on a thread of its own, in
// batches, so that the checks of one part of the file run while the parser reads the next.
// The reading builds its records straight into the batch being filled (next_tree); only
// the first record is copied. The handler sees the same records in the same order as without the thread; the
// root and the end reach it on the reading's thread, once every earlier record was handled.
// Its is_container must depend only on what root() saw, since it is asked while the thread
// works, and its schema_error, called at once on the reading's thread, must touch nothing
// that record() touches. Its answer to wants_validation reaches the reading after each batch.
// When no thread can be started (a process limit), the records go to the handler directly.

#include "platform/xml_record.h"
#include "platform/xml_stream.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrona::platform {

class RecordsOnAnotherThread final : public XmlRecordHandler {
public:
    explicit RecordsOnAnotherThread(XmlRecordHandler& handler);
    // Every record given is handled before the thread ends.
    ~RecordsOnAnotherThread() override;
    RecordsOnAnotherThread(const RecordsOnAnotherThread&) = delete;
    RecordsOnAnotherThread& operator=(const RecordsOnAnotherThread&) = delete;

    void root(XmlElement root) override;
    bool is_container(XmlElement element) override { return handler_.is_container(element); }
    void record(XmlElement record) override;
    void schema_error(XmlError entry, const xmlNode* element) override;
    // The thread's answer as of its last batch; the reading asks again when it matters.
    bool wants_validation() override {
        return !worker_.joinable() ? handler_.wants_validation() : validation_wanted_.load(std::memory_order_acquire);
    }
    bool wants_validation_settled() override;
    void end() override;
    XmlRecord* next_tree(XmlRecord& current) override;

private:
    struct Batch {
        XmlRecord tree;                       // a copy of the root, of a container, and the records
        std::vector<std::uint32_t> records;  // in order
        std::uint32_t container = XmlRecord::NONE;
    };

    // Waits until every record given was handled; a failure of the handler comes out here.
    void drain();
    void submit();
    // The next batch to fill, emptied; waits for one to be free.
    Batch* take_free_batch();
    void work();

    XmlRecordHandler& handler_;
    std::vector<std::unique_ptr<Batch>> batches_;
    Batch* filling_ = nullptr;  // the reading's thread fills it
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> ready_;  // for the thread, in order
    std::deque<Batch*> free_;
    bool busy_ = false;         // the thread handles a batch
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> validation_wanted_{true};
    bool failure_reported_ = false;
    std::thread worker_;
};

}  // namespace veltrona::platform
