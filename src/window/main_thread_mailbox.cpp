#include "window/main_thread_mailbox.h"

#include <QMetaObject>

namespace ws {

void TMainThreadMailbox::Post(std::function<void()> work) {
    std::lock_guard guard(mutex_);
    // A queued call whose target is destroyed before it runs is discarded by Qt.
    if (target_) QMetaObject::invokeMethod(target_, std::move(work), Qt::QueuedConnection);
}

void TMainThreadMailbox::Close() {
    std::lock_guard guard(mutex_);
    target_ = nullptr;
}

} // namespace ws
