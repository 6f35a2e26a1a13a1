#pragma once
// The model's tables held against the statements as first written: byte for byte, except that
// rows the statement leaves in no particular order (equal in every sort key; the model says
// which by their tie keys) are compared as a set, their positions still in order.
#include "db/fb_connection.h"
#include "html/sql_html_table.h"
#include "results/dashboard.h"
#include "results/model_dashboard.h"
#include "results/model_reports.h"
#include "results/report_table.h"
#include "results/results_model.h"
#include "testkit/plain_report_statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ws::testkit {

inline std::vector<std::string> FishDays(const std::string& file) {
    std::vector<std::string> days;
    TfbConnection db(DatabaseInfoFor(file));
    if (db.OpenQuery(FishDaysStatement))
        for (; !db.Eof(); db.Next())
            if (!db.IsNull(0)) days.push_back(db.AsString(0));
    return days;
}

inline std::vector<std::string> PlainTableLines(const std::string& file, const TCompRec& record,
                                                TReportKind kind, const std::string& tableId) {
    TTourRules rules(record.GPRules);
    TReportOptions options;
    options.WithAnglers = record.TeamMax != "1";
    if (HasDayColumns(kind)) options.Days = FishDays(file);
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery(PlainReportStatement(kind, rules, options))) return {};
    return ReportTableLines(db, kind, rules, tableId);
}

// A table's lines cut into its rows ("<tr>" .. "</tr>"); what lies outside rows is a row of its
// own.
inline std::vector<std::vector<std::string>> TableRows(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> rows;
    bool inRow = false;
    for (const std::string& line : lines) {
        if (!inRow) rows.emplace_back();
        rows.back().push_back(line);
        if (line == "<tr>") inRow = true;
        if (line == "</tr>") inRow = false;
    }
    return rows;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The data rows' indexes: rows after the header that are no division subtotal.
inline std::vector<std::size_t> DataRows(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> data;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].size() > 1 && rows[i][0] == "<tr>" &&
            rows[i][1].find("colspan") == std::string::npos &&
            rows[i][1].find("<th>") == std::string::npos)
            data.push_back(i);
    return data;
}

// Where the model's table parts from the statement's; empty when they agree. all is the
// model's table without its "first n" limit: a tie cut by the limit may be any of its rows.
inline std::string TableDifference(TReportKind kind, const std::vector<std::string>& plain,
                                   const std::vector<std::string>& model,
                                   const std::vector<std::string>& all,
                                   const std::vector<std::string>& tieKeys) {
    if (plain == model) return {};
    auto a = TableRows(plain), b = TableRows(model), full = TableRows(all);
    if (a.size() != b.size())
        return "rows: " + std::to_string(b.size()) + " from the model, " +
               std::to_string(a.size()) + " from the statement";
    std::vector<std::size_t> data = DataRows(b), fullData = DataRows(full);
    if (fullData.size() != tieKeys.size()) return "data rows do not match the tie keys";
    // Without the position, a numbered row compares as a set member.
    auto member = [kind](std::vector<std::string> row) {
        if (IsNumbered(kind) && row.size() > 1) row.erase(row.begin() + 1);
        return row;
    };
    std::vector<bool> grouped(b.size(), false);
    for (std::size_t g = 0; g < data.size();) {
        std::size_t end = g + 1;
        while (end < data.size() && tieKeys[end] == tieKeys[g] && data[end] == data[end - 1] + 1)
            ++end;
        std::size_t fullEnd = end;
        while (fullEnd < tieKeys.size() && end == data.size() && tieKeys[fullEnd] == tieKeys[g])
            ++fullEnd;
        std::vector<std::vector<std::string>> x, y;
        for (std::size_t i = g; i < end; ++i) {
            x.push_back(member(a[data[i]]));
            grouped[data[i]] = true;
            if (IsNumbered(kind) && a[data[i]].size() > 1 && a[data[i]][1] != b[data[i]][1])
                return "position of row " + std::to_string(data[i]) + ": model " + b[data[i]][1] +
                       ", statement " + a[data[i]][1];
        }
        for (std::size_t i = g; i < fullEnd; ++i)
            y.push_back(member(full[fullData[i]]));
        // Each of the statement's rows must be one of the group's, each used once.
        for (const auto& row : x) {
            auto found = std::find(y.begin(), y.end(), row);
            if (found == y.end())
                return "rows " + std::to_string(data[g]) + ".." + std::to_string(data[end - 1]) +
                       " (tie key " + tieKeys[g] + "), not among the model's:\n" + Joined(row) +
                       "model's first:\n" + (y.empty() ? "" : Joined(y.front()));
            y.erase(found);
        }
        g = end;
    }
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!grouped[i] && a[i] != b[i])
            return "row " + std::to_string(i) + ":\nmodel:\n" + Joined(b[i]) + "statement:\n" +
                   Joined(a[i]);
    return {};
}

// Every report kind from the model of file against its statement as first written; the tour
// points must be computed before.
inline void ExpectModelReportsMatch(const std::string& file, const TCompRec& record,
                                    const std::string& label) {
    TfbConnection db(DatabaseInfoFor(file));
    TValueOr<TResultsModel> model = LoadResultsModel(db);
    ASSERT_TRUE(model) << label << ": " << model.Message();
    TModelReports reports(*model, record);
    ASSERT_EQ(reports.Days(), FishDays(file)) << label;
    for (int number = 0; number < ReportKindCount; ++number) {
        auto kind = static_cast<TReportKind>(number);
        auto plain = PlainTableLines(file, record, kind, "T");
        TModelRows rows = reports.Rows(kind);
        const TTourRules rules(record.GPRules);
        auto model = SplitLines(ReportTableText(rows, kind, rules, "T"));
        rows.Rewind();
        rows.Unlimit();
        auto all = SplitLines(ReportTableText(rows, kind, rules, "T"));
        EXPECT_EQ(TableDifference(kind, plain, model, all, rows.TieKeys()), "")
            << label << ", kind " << number;
    }
}

// A panel's lines without their position cell ("<tr><td>1</td>"), and the positions.
inline std::string WithoutPosition(const std::string& line) {
    if (!line.starts_with("<tr><td>")) return line;
    auto end = line.find("</td>");
    return "<tr>" + line.substr(end + 5);
}

// Where the model's panel parts from the statement's, tied rows compared as sets; all is the
// model's panel without its "first n" limit.
inline std::string PanelDifference(const std::string& plain, const std::string& model,
                                   const std::string& all, const std::vector<std::string>& keys) {
    if (plain == model) return {};
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    };
    auto a = lines(plain), b = lines(model), full = lines(all);
    if (a.size() != b.size())
        return "lines: " + std::to_string(b.size()) + " from the model, " +
               std::to_string(a.size()) + " from the statement\nmodel:\n" + model + "statement:\n" +
               plain;
    std::size_t first = 1;
    while (first < b.size() && b[first].starts_with("<tr><th>"))
        ++first;
    for (std::size_t i = 0; i < first; ++i)
        if (a[i] != b[i]) return "line " + std::to_string(i) + ": " + b[i] + " | " + a[i];
    const std::size_t rows = b.size() - first - 1;
    for (std::size_t g = 0; g < rows;) {
        std::size_t end = g + 1;
        while (end < rows && keys[end] == keys[g])
            ++end;
        std::size_t fullEnd = end;
        while (end == rows && fullEnd < keys.size() && keys[fullEnd] == keys[g])
            ++fullEnd;
        std::vector<std::string> y;
        for (std::size_t i = g; i < fullEnd; ++i)
            y.push_back(WithoutPosition(full[first + i]));
        for (std::size_t i = g; i < end; ++i) {
            const std::string& line = a[first + i];
            if (line.substr(0, line.find("</td>")) !=
                b[first + i].substr(0, b[first + i].find("</td>")))
                return "position of line " + std::to_string(first + i);
            auto found = std::find(y.begin(), y.end(), WithoutPosition(line));
            if (found == y.end())
                return "line " + std::to_string(first + i) + " (tie key " + keys[g] +
                       ") not among the model's:\n" + line + "\nmodel:\n" + b[first + i];
            y.erase(found);
        }
        g = end;
    }
    return a.back() == b.back() ? "" : "last line";
}

// Every dashboard panel from the model of file against its statement as first written.
inline void ExpectModelDashboardMatches(const std::string& file, const TCompRec& record,
                                        const std::string& label) {
    TfbConnection db(DatabaseInfoFor(file));
    TValueOr<TResultsModel> model = LoadResultsModel(db);
    ASSERT_TRUE(model) << label << ": " << model.Message();
    const std::vector<std::string> statements = PlainDashboardStatements(record);
    bool identical = true;
    for (int panel = 0; panel < DashboardPanelCount; ++panel) {
        TModelRows rows = ModelPanelRows(*model, record, panel);
        const bool header = panel >= 6;
        std::string plain;
        if (db.OpenQuery(statements[static_cast<std::size_t>(panel)])) {
            plain = DataSetToHTMLTable(db, "", "", {.Position = true, .Header = header});
            db.CloseQuery();
        }
        std::string mine = ModelPanelTable(rows, panel);
        rows.Rewind();
        rows.Unlimit();
        std::string all = ModelPanelTable(rows, panel);
        EXPECT_EQ(PanelDifference(plain, mine, all, rows.TieKeys()), "")
            << label << ", panel " << panel;
        identical = identical && plain == mine;
    }
    // Made one line and with the flags shown as the dashboard shows them.
    if (identical) {
        TDashboard fromModel = ComputeModelDashboard(*model, record);
        TDashboard fromStatements = ComputeDashboardWith(db, record, statements);
        for (int panel = 0; panel < DashboardPanelCount; ++panel)
            EXPECT_EQ(fromModel.*DashboardPanelField(panel),
                      fromStatements.*DashboardPanelField(panel))
                << label << ", panel " << panel;
    }
}

} // namespace ws::testkit
