/*
 * Runs one-shot database work, each call on its own connection: single statements, whole scripts
 * and the creation of a database file. ExecuteSQL and RunSQLScript both hand their work to
 * RunInTransactionWithRetry. It runs the work and the commit, and rolls back on failure. After a
 * conflict with another writer it repeats the work with a growing random pause, until the attempts
 * or the time budget run out. The two callers differ only in how they word a failure: HTML with
 * escaped parts for a statement, plain text for a script. CreateDatabase starts the engine,
 * creates the file through the provider and detaches at once.
 */
#include "db/sql_operations.h"

#include "db/engine.h"
#include "db/fb_api.h"
#include "db/limits.h"
#include "db/sql_script.h"

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

namespace ws {

namespace {

// Error texts become part of a page; the statement carries values typed in by users.
std::string HtmlEscape(std::string_view text) {
    // The reserve is only a lower bound: each escaped character adds up to four bytes, e.g. the
    // 3-byte "a<b" becomes the 6-byte "a&lt;b".
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Writers that clashed wait a little longer with each attempt, by a random part so that they
// do not clash again in step.
void PauseBeforeRetry(int attempt) {
    // One generator per thread, seeded from the thread's id, so threads retrying at the same
    // moment draw different pauses.
    thread_local std::minstd_rand random(
        static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id())));
    // The ceiling grows linearly with the attempt number and is capped at ConflictPauseMax; the
    // pause is drawn uniformly between zero and that ceiling.
    auto ceiling = std::min(db_limits::ConflictPauseStep * attempt, db_limits::ConflictPauseMax);
    std::uniform_int_distribution<long long> spread(0, ceiling.count());
    std::this_thread::sleep_for(std::chrono::milliseconds(spread(random)));
}

// A connection with no recorded error still failed here, because work returned false or the commit
// did not succeed, so a generic Connection failure is reported instead.
TResult FailureOf(const TfbConnection& db) {
    TResult error = db.LastError();
    if (!error) return error;
    return TResult::Failure(TErrorKind::Connection, "The transaction was not completed");
}

} // namespace

std::string SQLQuote(std::string_view value) {
    std::string quoted = "'";
    for (char c : value) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

TResult RunInTransactionWithRetry(const TDatabaseInfo& info,
                                  const std::function<bool(TfbConnection&)>& work) {
    TfbConnection db(info);
    TResult error;
    const auto started = std::chrono::steady_clock::now();
    for (int attempt = 1; attempt <= db_limits::ConflictAttempts; ++attempt) {
        bool done = false;
        try {
            // Commit runs only when work returned true; a false from either step counts as a
            // failure that may be retried below.
            done = work(db) && db.Commit();
        } catch (...) {
            // Anything thrown ends all attempts without a retry; the query is closed and the
            // transaction rolled back before the failure is returned.
            auto thrown = fb::ErrorFromCurrentException();
            db.CloseQuery();
            db.Rollback();
            return TResult::Failure(thrown.Kind, thrown.Message);
        }
        if (done) {
            db.CloseQuery();
            return TResult::Success();
        }
        error = FailureOf(db);
        // The error and whether it is a conflict are read before the cleanup below runs on the
        // connection.
        const bool conflict = db.LastErrorIsConflict();
        db.CloseQuery();
        db.Rollback();
        // Only a conflict is retried, and even then not once the elapsed time exceeds
        // ConflictRetryBudget, whatever attempts are left.
        if (!conflict) return error;
        if (std::chrono::steady_clock::now() - started > db_limits::ConflictRetryBudget)
            return error;
        PauseBeforeRetry(attempt);
    }
    // Reached when every attempt conflicted; the last attempt's error is returned.
    return error;
}

TResult ExecuteSQL(const TDatabaseInfo& info, const std::string& statement) {
    TResult result =
        RunInTransactionWithRetry(info, [&](TfbConnection& db) { return db.ExecSQL(statement); });
    if (result) return result;
    return TResult::HtmlFailure(result.Kind,
                                "<b>Error Class</b> = " + HtmlEscape(result.KindName()) +
                                    "<br><b>Message</b> = " + HtmlEscape(result.Message) +
                                    "<br><b>SQL</b> = " + HtmlEscape(statement));
}

TResult RunSQLScript(const TDatabaseInfo& info, const std::vector<std::string>& script) {
    // One runner for all attempts: after a COMMIT inside the script a retry goes on from there.
    std::unique_ptr<TlanSQLScript> runner;
    // The runner keeps a reference to db, which is the same connection object on every attempt of
    // this call.
    TResult result = RunInTransactionWithRetry(info, [&](TfbConnection& db) {
        if (!runner) {
            runner = std::make_unique<TlanSQLScript>(db);
            runner->Script = script;
        }
        return runner->Execute();
    });
    if (result) return result;
    return TResult::Failure(result.Kind, "ERROR With SQL Error is:" + result.Message +
                                             " class:" + std::string(result.KindName()));
}

TResult CreateDatabase(const TDatabaseInfo& info) {
    TResult started = InitDatabaseEngine();
    if (!started)
        return TResult::Failure(started.Kind,
                                std::string(started.KindName()) + "/" + started.Message);
    try {
        fb::TStatus status;
        std::string path = fb::ConnectionString(info);
        auto dpb = fb::CreateParameters(info);
        // Creating the file also attaches to it; only the file is wanted, so the attachment is
        // detached at once.
        Firebird::IAttachment* attachment = fb::Provider()->createDatabase(
            &status.Wrapper, path.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
        try {
            attachment->detach(&status.Wrapper);
        } catch (...) {
            attachment->release();
            throw;
        }
        return TResult::Success();
    } catch (...) {
        auto failure = fb::ErrorFromCurrentException();
        return TResult::Failure(failure.Kind,
                                std::string(ErrorKindName(failure.Kind)) + "/" + failure.Message);
    }
}

} // namespace ws
