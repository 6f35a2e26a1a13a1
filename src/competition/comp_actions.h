#pragma once
// What happens to a competition file as a whole: selecting it, queuing an update or deletion
// for the online service, finalising and deleting it.
#include "competition/comp_rec.h"
#include "support/result.h"

#include <mutex>
#include <string>

namespace ws {

// The record with the report fragments the results layer provides.
TCompRec CompInfoWithReports(const std::string& file);

// The results document for the online service (lines ending CR LF, "<!--END-->" last).
std::string ResultsDocument(const std::string& action, const TCompRec& record);
// Writes the document beside the file (".html") unless that file is in use.
TResult WriteResultsDocument(const std::string& file, const std::string& action,
                             const TCompRec& record);
// One writer at a time for a competition's results archive (".upl"): the upload-file worker,
// finalising, deleting, and the upload that deletes a sent archive. Finalising holds it until
// the database has left the competitions directory, so no UPDATE can replace its FINAL.
std::mutex& ResultsArchiveLock();

// Writes the document and zips it alone into the ".upl" file; the ".html" is removed once
// zipped. A failure when the document is in use or cannot be written or zipped. The caller
// holds ResultsArchiveLock.
TResult QueueCompetitionAction(const std::string& file, const std::string& action,
                               const TCompRec& record);

// Queues "DELETE", then moves the file into the backup directory zipped as GUID + ".zip".
// Clears the current competition when it was this file.
TResult DeleteCompetition(const std::string& file);

// Final archive (".upl" with the database and a "FINAL" document), then the database zipped
// into the backup directory. Nothing happens when the file does not exist. A current
// competition stays current, read-only from its backup (OpenCompletedCompetition). What the
// page says about the final send of a slave (HTML; empty otherwise).
std::string FinaliseCompetition(const std::string& file, const std::string& session);

// Makes the competition of a backup zip the current one, read-only and marked final, until
// another is selected. Plain-text messages.
TResult OpenCompletedCompetition(const std::string& zipFile);

// Makes file the current competition (empty clears it): upgrade check, record, reports.
void SelectCompetition(const std::string& file);

} // namespace ws
