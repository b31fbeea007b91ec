#pragma once
// A first-in first-out queue that many threads post to and one thread drains without waiting.

#include <deque>
#include <mutex>
#include <optional>

namespace veltrona::platform {

template <class Message>
class MessageQueue {
public:
    void post(Message message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }

    // The oldest message, or nothing when the queue is empty.
    std::optional<Message> try_take() {
        std::lock_guard lock(mutex_);
        if (messages_.empty()) return std::nullopt;
        Message message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }

private:
    std::mutex mutex_;
    std::deque<Message> messages_;
};

}  // namespace veltrona::platform
