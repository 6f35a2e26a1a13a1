#include "results/results_report.h"

#include "db/fb_connection.h"
#include "html/flags.h"
#include "results/report_statements.h"
#include "results/report_table.h"
#include "support/settings.h"
#include "support/translate.h"

namespace ws {
namespace {

std::vector<std::string> ReadFishDays(TfbConnection& connection) {
    std::vector<std::string> days;
    if (!connection.OpenQuery(FishDaysStatement)) return days;
    for (; !connection.Eof(); connection.Next())
        if (!connection.IsNull(0)) days.push_back(connection.AsString(0));
    connection.CloseQuery();
    return days;
}

std::string TermSetPass(const std::string& text, const std::string& termSet) {
    if (termSet.empty() || termSet == "NONE") return text;
    TcvxTranslate* translator = TermSetTranslator();
    return translator ? translator->TranslateMarked(text, termSet) : text;
}

} // namespace

std::string JoinWithLineBreaks(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ResultsReport(const std::string& file, TReportKind kind, const TCompRec& record) {
    TTourRules rules(record.GPRules);
    TReportOptions options;
    options.WithAnglers = record.TeamMax != "1";
    options.Reprint = kind == rkDiscardList && Settings()->PrintingOn();
    TfbConnection connection(DatabaseInfoFor(file));
    if (HasDayColumns(kind)) options.Days = ReadFishDays(connection);
    if (!connection.OpenQuery(ReportStatement(kind, rules, options))) return {};
    std::string text = JoinWithLineBreaks(ReportTableLines(connection, kind, rules));
    connection.CloseQuery();
    return ReplaceFlags(TermSetPass(text, rules.tourterm), true, false);
}

} // namespace ws
