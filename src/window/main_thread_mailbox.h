#pragma once
// Hands work from any thread (scale reader, online check, a restart asked for by the setup
// page) to a widget's thread. Once the widget closes the mailbox, posts are dropped, so a late
// thread never reaches a deleted window.
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace ws {

class TMainThreadMailbox {
  public:
    explicit TMainThreadMailbox(QObject* target) : target_(target) {}

    // Queues work to run on the target's thread; dropped after Close.
    void Post(std::function<void()> work);
    // Called by the target before it is destroyed.
    void Close();

  private:
    std::mutex mutex_;
    QObject* target_;
};

using TMailboxPtr = std::shared_ptr<TMainThreadMailbox>;

} // namespace ws
