/*
 * Holds the installed upload-file writer and rewrite queue, both guarded by one mutex. Each call
 * copies the function under the lock and runs it after releasing the lock. A long write therefore
 * never holds the lock, and a replacement installed meanwhile takes effect from the next call.
 */
#include "weighin/upload_hook.h"

#include <mutex>

namespace ws {
namespace {
std::mutex writerMutex;
TUploadFileWriter& Writer() {
    static TUploadFileWriter writer;
    return writer;
}
TUploadFileQueue& Queue() {
    static TUploadFileQueue queue;
    return queue;
}
} // namespace

void SetUploadFileWriter(TUploadFileWriter writer) {
    std::lock_guard guard(writerMutex);
    Writer() = std::move(writer);
}

void RewriteUploadFile(const std::string& file) {
    TUploadFileWriter writer;
    {
        std::lock_guard guard(writerMutex);
        writer = Writer();
    }
    if (writer) writer(file);
}

void SetUploadFileQueue(TUploadFileQueue queue) {
    std::lock_guard guard(writerMutex);
    Queue() = std::move(queue);
}

void QueueUploadFileRewrite(const std::string& file) {
    TUploadFileQueue queue;
    {
        std::lock_guard guard(writerMutex);
        queue = Queue();
    }
    if (queue)
        queue(file);
    else
        RewriteUploadFile(file);
}

} // namespace ws
