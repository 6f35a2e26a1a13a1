/*
 * Splits a script into statements and runs them on one connection's transaction. SplitSQLScript
 * joins the lines with newlines and scans the text one character at a time. It keeps quoted texts
 * and comments whole, so a terminator inside them does not end a statement. A finished statement
 * that is a SET TERM only changes the terminator for the rest of the scan. TlanSQLScript::Execute
 * splits the script again on each call, commits at each COMMIT statement and records where the
 * next call resumes.
 */
#include "db/sql_script.h"

#include "support/text_utils.h"

#include <cctype>

namespace ws {

namespace {

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The end of the quoted text that starts at begin; a doubled quote stays inside it.
std::size_t QuoteEnd(const std::string& text, std::size_t begin) {
    // This works for both ' and " quotes; in 'it''s' the doubled quote is skipped and the end lies
    // just after the last quote. An unclosed quote runs to the end of the text.
    const char quote = text[begin];
    std::size_t at = begin + 1;
    while (at < text.size()) {
        if (text[at] == quote) {
            if (at + 1 < text.size() && text[at + 1] == quote) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return text.size();
}

std::size_t CommentEnd(const std::string& text, std::size_t begin) {
    if (text.compare(begin, 2, "/*") == 0) {
        std::size_t end = text.find("*/", begin + 2);
        return end == std::string::npos ? text.size() : end + 2;
    }
    std::size_t end = text.find('\n', begin);
    return end == std::string::npos ? text.size() : end;
}

bool IsCommentStart(const std::string& text, std::size_t at) {
    return text.compare(at, 2, "/*") == 0 || text.compare(at, 2, "--") == 0;
}

// "SET TERM <new> <old>" gives the new terminator; anything else gives an empty text.
std::string NewTerminator(const std::string& statement) {
    // For example, "SET TERM ^ ;" gives "^"; the caller has already turned every blank into a
    // space.
    std::string rest = statement;
    std::string word = GetToken(rest, ' ');
    if (!SameText(word, "SET")) return {};
    rest = Trim(rest);
    word = GetToken(rest, ' ');
    if (!SameText(word, "TERM")) return {};
    rest = Trim(rest);
    std::string terminator = GetToken(rest, ' ');
    return terminator;
}

bool IsCommit(const std::string& statement) {
    std::string words = UpperCase(statement);
    return words == "COMMIT" || words == "COMMIT WORK";
}

class TSplitter {
  public:
    std::vector<TScriptStatement> Split(const std::string& text) {
        std::size_t at = 0;
        while (at < text.size()) {
            if (IsCommentStart(text, at)) {
                at = Keep(text, at, CommentEnd(text, at));
            } else if (text[at] == '\'' || text[at] == '"') {
                hasContent_ = true;
                at = Keep(text, at, QuoteEnd(text, at));
            } else if (text.compare(at, terminator_.size(), terminator_) == 0) {
                Finish();
                at += terminator_.size();
            } else {
                if (!IsBlank(text[at])) hasContent_ = true;
                at = Keep(text, at, at + 1);
            }
        }
        Finish();
        return std::move(statements_);
    }

  private:
    // Leading blanks and comments belong to no statement; inside one they are sent as written.
    std::size_t Keep(const std::string& text, std::size_t begin, std::size_t end) {
        if (hasContent_) current_.append(text, begin, end - begin);
        return end;
    }

    void Finish() {
        std::string statement = Trim(current_);
        current_.clear();
        hasContent_ = false;
        // Empty text between two terminators, as in ";;", yields no statement.
        if (statement.empty()) return;
        std::string flat = statement;
        for (char& c : flat)
            if (IsBlank(c)) c = ' ';
        if (std::string terminator = NewTerminator(flat); !terminator.empty()) {
            terminator_ = terminator;
            return;
        }
        // The commit test uses the flattened text in upper case, so "commit\nwork" also counts.
        statements_.push_back({statement, IsCommit(Trim(flat))});
    }

    std::string terminator_ = ";";
    std::string current_;
    bool hasContent_ = false;
    std::vector<TScriptStatement> statements_;
};

} // namespace

std::vector<TScriptStatement> SplitSQLScript(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return TSplitter().Split(text);
}

bool TlanSQLScript::Execute() {
    const auto statements = SplitSQLScript(Script);
    // The split is repeated on every call and resumeFrom_ indexes into it, so Script must not
    // change between calls.
    for (std::size_t i = resumeFrom_; i < statements.size(); ++i) {
        const TScriptStatement& statement = statements[i];
        if (statement.IsCommit) {
            if (!connection_.Commit()) return false;
            // This is set only after a successful commit, so a later failure reruns everything
            // since that COMMIT.
            resumeFrom_ = i + 1;
            continue;
        }
        if (!connection_.ExecSQL(statement.Text)) return false;
        connection_.CloseQuery();
    }
    return true;
}

} // namespace ws
