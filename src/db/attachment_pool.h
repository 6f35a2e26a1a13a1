#pragma once
// Private to the database layer: idle attachments to held files, handed from one short-lived
// connection to the next so that neither attaching nor the first statement's metadata lookups
// are paid again. Only files a TDatabaseHolder holds are pooled.
#include <firebird/Interface.h>

#include <string>

namespace ws::fb {

void StartPooling(const std::string& connectionString);
// Detaches the idle attachments; attachments in use are detached when they come back.
void StopPooling(const std::string& connectionString);

// An idle attachment to the file, or nullptr when it has none or is not held.
Firebird::IAttachment* TakePooledAttachment(const std::string& connectionString);
// Keeps the attachment for the next connection; false when the caller must detach it.
bool ReturnPooledAttachment(const std::string& connectionString, Firebird::IAttachment* attachment);

void DetachQuietly(Firebird::IAttachment* attachment);

} // namespace ws::fb
