#include "weighin/upload_hook.h"

#include <mutex>

namespace ws {
namespace {
std::mutex writerMutex;
TUploadFileWriter& Writer() {
    static TUploadFileWriter writer;
    return writer;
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

} // namespace ws
