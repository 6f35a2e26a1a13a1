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
                HasContent = true;
                at = Keep(text, at, QuoteEnd(text, at));
            } else if (text.compare(at, Terminator.size(), Terminator) == 0) {
                Finish();
                at += Terminator.size();
            } else {
                if (!IsBlank(text[at])) HasContent = true;
                at = Keep(text, at, at + 1);
            }
        }
        Finish();
        return std::move(Statements);
    }

  private:
    // Leading blanks and comments belong to no statement; inside one they are sent as written.
    std::size_t Keep(const std::string& text, std::size_t begin, std::size_t end) {
        if (HasContent) Current.append(text, begin, end - begin);
        return end;
    }

    void Finish() {
        std::string statement = Trim(Current);
        Current.clear();
        HasContent = false;
        if (statement.empty()) return;
        std::string flat = statement;
        for (char& c : flat)
            if (IsBlank(c)) c = ' ';
        if (std::string terminator = NewTerminator(flat); !terminator.empty()) {
            Terminator = terminator;
            return;
        }
        Statements.push_back({statement, IsCommit(Trim(flat))});
    }

    std::string Terminator = ";";
    std::string Current;
    bool HasContent = false;
    std::vector<TScriptStatement> Statements;
};

} // namespace

std::vector<TScriptStatement> SplitSQLScript(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return TSplitter().Split(text);
}

bool TlanSQLScript::Execute() {
    Failed.clear();
    const auto statements = SplitSQLScript(Script);
    for (std::size_t i = ResumeFrom; i < statements.size(); ++i) {
        const TScriptStatement& statement = statements[i];
        if (statement.IsCommit) {
            if (!Connection.Commit()) {
                Failed = statement.Text;
                return false;
            }
            ResumeFrom = i + 1;
            continue;
        }
        if (!Connection.ExecSQL(statement.Text)) {
            Failed = statement.Text;
            return false;
        }
        Connection.CloseQuery();
    }
    return true;
}

} // namespace ws
