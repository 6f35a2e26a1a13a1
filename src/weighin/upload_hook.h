#pragma once
// After a weigh-in the competition's upload file for the online service is rewritten. That
// service's layer is installed by the station; until then nothing is written.
#include <functional>
#include <string>

namespace ws {

using TUploadFileWriter = std::function<void(const std::string& file)>;

void SetUploadFileWriter(TUploadFileWriter writer);
// Runs the installed writer for file; nothing when none is installed.
void RewriteUploadFile(const std::string& file);

// The station may take the rewrite after a weigh-in off the answer's path: writing and zipping
// the results document costs more than the rest of the answer. The queue runs RewriteUploadFile
// later, once for a burst of requests. Without a queue the rewrite runs at once.
using TUploadFileQueue = std::function<void(const std::string& file)>;
void SetUploadFileQueue(TUploadFileQueue queue);
void QueueUploadFileRewrite(const std::string& file);

} // namespace ws
