#pragma once
// The heap payload of a posted message. The message owns it until its handler takes it; a
// message that is never handled (its window is gone, or the handler does not take it) frees it.

#include <memory>
#include <utility>

namespace zv::win {

class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

template <class T>
class PayloadOf : public MessagePayload {
public:
    template <class... Args>
    explicit PayloadOf(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
};

template <class T, class... Args>
std::unique_ptr<MessagePayload> MakePayload(Args&&... args) {
    return std::make_unique<PayloadOf<T>>(std::forward<Args>(args)...);
}

// The payload of the message being handled on this thread, or null. The caller takes ownership.
std::unique_ptr<MessagePayload> TakeMessagePayload();

// Takes the current payload when it holds a T; null otherwise (the payload stays with the message).
template <class T>
std::unique_ptr<PayloadOf<T>> TakeMessagePayloadAs();

}  // namespace zv::win

namespace zv::win::detail {
MessagePayload* CurrentMessagePayload();
}

template <class T>
std::unique_ptr<zv::win::PayloadOf<T>> zv::win::TakeMessagePayloadAs() {
    if (!dynamic_cast<PayloadOf<T>*>(detail::CurrentMessagePayload())) return nullptr;
    return std::unique_ptr<PayloadOf<T>>(static_cast<PayloadOf<T>*>(TakeMessagePayload().release()));
}
