/*
 * Sends every weigh-in row of a competition file to the online service, one request per row, on a
 * detached thread, and writes the service's link back into each row. The globals hold the shared
 * state. `running` lets only one send exist at a time, and `progress` is what the browser polls.
 * One `queued` slot, guarded by `queueMutex`, holds a send waiting behind the running one, and
 * `sendEnded` wakes its waiters. `Start` claims `running`. `Run` calls `SendAll`, then under the
 * lock either takes over the queued send or sets `progress` to 101, clears `running` and notifies.
 * `SendToMaster` and `SendFinalToMaster` read the station ids, build the lines and choose between
 * starting, queuing or explaining.
 */
#include "online/slave_send.h"

#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "online/online_service.h"
#include "support/event_log.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace ws {
namespace {

// 0 to 100 while a send runs and 101 once the thread ends with nothing queued. `ProgressAnswer`
// turns 101 into its 401 answer.
std::atomic<int> progress{0};
// Only `Start`'s exchange sets this. It is cleared under `queueMutex`, either at the end of `Run`
// or when the thread cannot be created, so the predicate in `WaitUntilDone` cannot miss the
// change.
std::atomic<bool> running{false};

// The send waiting for the running one, and the end of a send for those who wait.
struct TQueuedSend {
    std::string File, Address, Session;
    std::vector<std::string> Lines;
};
// Both `QueueAfterRunning`'s check of `running` and `Run`'s check of `queued` happen under this
// lock. A send queued while `running` is true is therefore always picked up before `running`
// clears.
std::mutex queueMutex;
std::condition_variable sendEnded;
// At most one waiting send; a later `QueueAfterRunning` overwrites it.
std::optional<TQueuedSend> queued;

// Polls `getprogress` every 500 ms and puts each answered number into the bar and its label.
const char* const ProgressScript =
    "<script>\r\n"
    "function getprogress() {\r\n"
    "   $.ajax({\r\n"
    "     type       : \"GET\",\r\n"
    "     url        : \"getprogress?sendtomaster&\",\r\n"
    "     async\t    : false, // This must be true in this instance\r\n"
    // The finished send answers 401: the bar shows 100, the polling stops, the alert shows once.
    "     statusCode : { 401 : function() { clearInterval(progresstimer); "
    "$(\"#progressbar\").val(100); $(\"#progressvalue\").html('100%'); alert( \"Done "
    "Uploading\" ); } },\r\n"
    "     success    : function( data )  { $(\"#progressbar\").val(data); "
    "$(\"#progressvalue\").html(data + '%' ); }\r\n"
    "  });\r\n"
    "};\r\n"
    "\r\n"
    "$(document).ready(function() { progresstimer  = setInterval(function () { getprogress(); "
    "}, 500); getprogress(); });\r\n"
    "</script>";

// The bar starts at 0 of 100; the script that follows updates it.
std::string ProgressPage() {
    return "<h1><tl>Uploading Data to </tl>Tallyfin Net</h1><h3><tl>Please wait for this to go "
           "to 100% before switching off or doing anyhthing else</tl></h3><progress "
           "id=\"progressbar\" value=\"0\" max=\"100\"></progress>&nbsp;<span "
           "id=\"progressvalue\">0</span>" +
           std::string(ProgressScript);
}

// One weigh-in sent; true when the service took it and its link was stored.
bool SendOne(TServiceConnection& service, TfbConnection& db, const std::string& address,
             const std::string& session, const std::string& line) {
    // The whole `sessionid=...&line` text is encoded and appended to the address. The answer's
    // first and second `|`-separated fields are the service's id and the weigh-in id; for example,
    // `abc|12|` gives `abc` and `12`.
    auto answer = service.FetchText(address + SlaveUrlEncode("sessionid=" + session + "&" + line));
    if (!answer) return false;
    std::string rest = *answer;
    std::string serviceId = Trim(GetToken(rest, '|'));
    std::string weighInId = Trim(GetToken(rest, '|'));
    // An empty or `-1` weigh-in id means the service did not take the row, so no row is updated
    // and the send does not count.
    if (weighInId == "-1" || weighInId.empty()) return false;
    // Both values are quoted, since they come from the service's answer.
    bool stored = db.ExecSQL("UPDATE WEIGHIN SET W_POSTED_LINK = " + SQLQuote(serviceId) +
                             " WHERE W_ID = " + SQLQuote(weighInId));
    // Closed after each row because the same connection serves every row of the send.
    db.CloseQuery();
    return stored;
}

} // namespace

int SendProgress() {
    return progress;
}

bool SendRunning() {
    return running;
}

// Encoded bytes are controls, space, 0x7F and up, and the listed punctuation. `&` and `=` pass
// unchanged, so each line's name=value& structure survives; for example, a space becomes `%20`.
std::string SlaveUrlEncode(const std::string& text) {
    return PercentEncode(text, [](unsigned char c) {
        return c < 0x21 || c >= 0x7F || std::strchr("\"%<>[]\\^_`{}|~", c) != nullptr;
    });
}

TValueOr<std::vector<std::string>>
WeighInLines(const std::string& file, const std::string& masterId, const std::string& slaveId) {
    // Opens its own connection to the file, independent of any page's connection.
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery("SELECT * FROM WEIGHIN a"))
        return TResult::Failure(db.ErrorKind(), db.LastError().KindAndMessage());
    std::vector<std::string> lines;
    auto names = db.FieldNames();
    for (; !db.Eof(); db.Next()) {
        std::string line;
        // Columns appear in the query's field order and values go in unencoded, since `SendOne`
        // encodes the whole line. For example, with W_ID 5 and W_WEIGHT 2.3 the line is
        // `W_ID=5&W_WEIGHT=2.3&w_masterid=M&w_slaveid=S&`. An empty table gives an empty list,
        // which counts as a success.
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            line += names[i] + "=" + db.AsString(i) + "&";
        lines.push_back(line + "w_masterid=" + masterId + "&w_slaveid=" + slaveId + "&");
    }
    return lines;
}

bool TSendSlaveData::Start(const std::string& file, const std::string& address,
                           std::vector<std::string> lines, const std::string& session) {
    // The exchange sets `running` and returns its old value. If it was already true another send
    // owns the slot, and `progress` is left as it was.
    if (running.exchange(true)) return false;
    // Reset before the thread exists, so the first poll shows 0 rather than the previous send's
    // 101.
    progress = 0;
    try {
        // The thread gets its own copies of the arguments and shares only the globals.
        std::thread(Run, file, address, std::move(lines), session).detach();
    } catch (const std::exception& e) {
        LogEvent(TEventLevel::Error, std::string("Cannot start the send: ") + e.what());
        // Mirrors the end of `Run`: clears `running` under the lock and wakes any waiter, so a
        // failed start does not leave the slot claimed.
        std::lock_guard guard(queueMutex);
        running = false;
        sendEnded.notify_all();
        return false;
    }
    return true;
}

bool TSendSlaveData::QueueAfterRunning(const std::string& file, const std::string& address,
                                       std::vector<std::string> lines, const std::string& session) {
    std::lock_guard guard(queueMutex);
    if (!running) return false;
    queued = TQueuedSend{file, address, session, std::move(lines)};
    return true;
}

bool TSendSlaveData::WaitUntilDone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(queueMutex);
    // Returns true at once when nothing runs. At the timeout it returns the predicate's value, so
    // false means still running.
    return sendEnded.wait_for(lock, timeout, [] { return !running; });
}

void TSendSlaveData::Run(std::string file, std::string address, std::vector<std::string> lines,
                         std::string session) {
    for (;;) {
        SendAll(file, address, lines, session);
        // Locked only after the rows are sent, just long enough to decide what comes next.
        std::lock_guard guard(queueMutex);
        if (!queued) {
            // 101 rather than 100, so a send whose rows partly failed still reads as finished.
            progress = 101;
            running = false;
            sendEnded.notify_all();
            return;
        }
        // The queued send follows on this thread, so no other can start in between.
        file = std::move(queued->File);
        address = std::move(queued->Address);
        session = std::move(queued->Session);
        lines = std::move(queued->Lines);
        queued.reset();
        // `running` stays true across the hand-over, so `Start` keeps refusing until the queued
        // send has also ended.
        progress = 0;
    }
}

void TSendSlaveData::SendAll(const std::string& file, const std::string& address,
                             const std::vector<std::string>& lines, const std::string& session) {
    try {
        // Each send has its own database and service connection, both used only by this thread.
        TfbConnection db(DatabaseInfoFor(file));
        TServiceConnection service;
        std::size_t sent = 0;
        for (const auto& line : lines) {
            if (SendOne(service, db, address, session, line)) {
                ++sent;
                // Only accepted rows count, so failures leave the bar short of 100; for example, 3
                // of 4 accepted gives 75. Inside the loop the list is non-empty, so the division
                // cannot be by zero.
                progress = static_cast<int>(sent * 100 / lines.size());
            }
        }
        // Commits only when the updates opened a transaction. A failed commit is only logged.
        if (db.InTransaction() && !db.Commit())
            LogEvent(TEventLevel::Error, "Send to master: " + db.ErrorMessage());
    } catch (const std::exception& e) {
        LogEvent(TEventLevel::Error, std::string("Send to master: ") + e.what());
    } catch (...) {
        LogEvent(TEventLevel::Error, "Send to master failed");
    }
}

std::string SendToMaster(const std::string& file, const std::string& session) {
    auto settings = Settings();
    std::string masterId = Trim(settings->MASTERID), slaveId = Trim(settings->SLAVEID);
    // The identifiers are typed on the setup page: shown as text.
    std::string page =
        "Nothing updated for MasterID=" + EscapeHTML(masterId) + " SlaveID=" + EscapeHTML(slaveId);
    // Either id blank: nothing is read or sent. The page echoes both ids escaped.
    if (masterId.empty() || slaveId.empty()) return page;
    if (!OnlineServiceSetUp()) return OfflineText;
    // Saves reading the weigh-ins while a send runs. A send started after this check still makes
    // `Start` refuse below.
    if (SendRunning())
        return "<tl>A send to the master is still running</tl> (" + std::to_string(SendProgress()) +
               "%). <tl>Please wait for it to finish.</tl>" + ProgressPage();
    auto lines = WeighInLines(file, masterId, slaveId);
    if (!lines) return page + "<br>" + MessageHtml(lines.Failure());
    // The address is the service base plus `updatefromslave?`; the lines are moved in, not copied.
    if (!TSendSlaveData::Start(file, OnlineBase() + "updatefromslave?", *std::move(lines), session))
        return "<tl>A send to the master is still running</tl>" + ProgressPage();
    return ProgressPage();
}

std::string SendFinalToMaster(const std::string& file, const std::string& session,
                              std::chrono::milliseconds wait) {
    auto settings = Settings();
    std::string masterId = Trim(settings->MASTERID), slaveId = Trim(settings->SLAVEID);
    const std::string nothing = "<p><tl>Nothing was sent to the master</tl>: ";
    if (masterId.empty() || slaveId.empty())
        return nothing + "MasterID=" + EscapeHTML(masterId) + " SlaveID=" + EscapeHTML(slaveId) +
               "</p>";
    if (!OnlineServiceSetUp()) return "<p>" + std::string(OfflineText) + "</p>";
    // Read before any waiting, so they are the weigh-ins as the file stands now.
    auto lines = WeighInLines(file, masterId, slaveId);
    if (!lines) return nothing + MessageHtml(lines.Failure()) + "</p>";
    const std::string address = OnlineBase() + "updatefromslave?";
    // `waited` is true only when a send was running and ended within `wait`. With none running, no
    // time is spent.
    const bool waited = SendRunning() && TSendSlaveData::WaitUntilDone(wait);
    // The running send may end between the tries: one of them takes the lines.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (TSendSlaveData::Start(file, address, *lines, session))
            return waited ? "<p><tl>The final send to the master started after the send that "
                            "was running had ended.</tl></p>"
                          : "<p><tl>The final send to the master started.</tl></p>";
        if (TSendSlaveData::QueueAfterRunning(file, address, *lines, session))
            return "<p><tl>A send to the master is still running: the final send is queued and "
                   "starts as soon as it ends. Keep the station on until it has been sent.</tl>"
                   "</p>";
    }
    // Reached only when all three rounds saw both calls refuse.
    return nothing + "<tl>a send to the master could not be started</tl></p>";
}

} // namespace ws
