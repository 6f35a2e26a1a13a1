#include "results/report_table.h"

#include "competition/comp_rec.h"
#include "html/html_text.h"
#include "results/limits.h"
#include "support/event_log.h"
#include "support/settings.h"
#include "support/text_utils.h"

#include <optional>

namespace ws {
namespace {

bool IsNumeric(TFieldType type) {
    return IsNumericField(type);
}

// Where the columns the writer needs are; -1 when the result has none. The last match counts.
struct TReportColumns {
    int Category = -1;
    int Division = -1;
    int Dead = -1;
    int Weight = -1;
    int Results = -1;
    int Ranking = -1;
};

TReportColumns FindColumns(const std::vector<TFieldInfo>& fields, const TTourRules& rules) {
    const char* ranking = (rules.max != 0 || rules.min != 0) ? "RESULTS" : "POINTS";
    TReportColumns found;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        std::string name = UpperCase(fields[i].Name);
        auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
        if (has("CATEGORY")) found.Category = i;
        if (has("DIVISION")) found.Division = i;
        if (has("DEAD")) found.Dead = i;
        if (has("WEIGHT")) found.Weight = i;
        if (has("RESULTS")) found.Results = i;
        if (has(ranking)) found.Ranking = i;
    }
    return found;
}

// The discard list's link and reprint button are the statement's own markup around numbers;
// every other cell is text from the database.
bool IsMarkupColumn(TReportKind kind, const std::string& name) {
    return kind == rkDiscardList && (SameText(name, "DISCARD") || SameText(name, "REPRINT"));
}

std::string Decimals(double value) {
    return FormatFloat(value, results_limits::ReportDecimals);
}

// Running sums of one division for its subtotal row.
struct TDivisionSums {
    long long Dead = 0;
    double Weight = 0, Ranking = 0, Results = 0;
};

class TReportWriter {
  public:
    TReportWriter(TfbConnection& query, TReportKind kind, const TTourRules& rules,
                  const TSharedCells& shared)
        : query_(query), kind_(kind), columns_(FindColumns(query.Fields(), rules)),
          teamNames_(shared.TeamNames),
          teamColumn_(shared.TeamNames ? TeamColumnOf(query.Fields()) : -1),
          dayCells_(shared.DayCells) {
        if (!dayCells_) return;
        for (const TFieldInfo& field : query.Fields())
            dayColumn_.push_back(dayCells_->Columns.find(UpperCase(field.Name)) !=
                                 dayCells_->Columns.end());
    }

    std::vector<std::string> Write(const std::string& id) {
        lines_.push_back("<table class=\"teamresulttable\" id=\"" + id + "\">");
        WriteHeader();
        for (; !query_.Eof(); query_.Next())
            WriteRow();
        // A row that cannot be fetched ends the loop like the last one; a cut table would
        // show wrong standings, so the reader gets the error instead.
        if (TResult fetched = query_.LastError(); !fetched) return FetchFailed(fetched);
        if (kind_ == rkDivisionTeams && division_) WriteSubtotal();
        lines_.push_back("</table>");
        lines_.push_back("<input class=\"clipboard\" type=\"button\" value=\"Copy to Clipboard\" "
                         "onclick=\"selectElementContents( document.getElementById('" +
                         id + "') );\">");
        return std::move(lines_);
    }

  private:
    std::vector<std::string> FetchFailed(const TResult& error) const {
        LogEvent(TEventLevel::Error, "Results table (kind " + std::to_string(kind_) +
                                         ") cut short: " + error.ErrorClass + " " + error.Message);
        return {"<p class=\"reporterror\"><tl>This table could not be read:</tl> " +
                EscapeHTML(error.ErrorClass + " " + error.Message) + "</p>"};
    }

    void WriteHeader() {
        lines_.push_back("<tr>");
        if (IsNumbered(kind_)) lines_.push_back("<th><tl>POS</tl></th>");
        for (const TFieldInfo& field : query_.Fields())
            lines_.push_back("<th><tl>" + ReplaceText(field.Name, "_", " ") + "</tl></th>");
        lines_.push_back("</tr>");
    }

    std::string Value(int column) const { return column < 0 ? "" : query_.AsString(column); }

    void AdvancePosition() {
        if (RestartsPerCategory(kind_) && Value(columns_.Category) != category_) {
            category_ = Value(columns_.Category);
            position_ = 0;
            tieCount_ = 1;
            ranking_.reset();
        }
        if (kind_ == rkDivisionTeams) StartOrAddDivision();
        if (!SharesTiedPositions(kind_)) {
            ++position_;
            return;
        }
        std::string value = ReportCellText(query_, columns_.Ranking);
        if (ranking_ && *ranking_ == value) {
            ++tieCount_;
        } else {
            position_ += tieCount_;
            tieCount_ = 1;
        }
        ranking_ = value;
    }

    void StartOrAddDivision() {
        std::string division = Value(columns_.Division);
        if (division_ && *division_ != division) {
            WriteSubtotal();
            position_ = 0;
        }
        if (!division_ || *division_ != division) sums_ = {};
        division_ = division;
        if (columns_.Dead >= 0) sums_.Dead += query_.AsInteger(columns_.Dead);
        if (columns_.Weight >= 0) sums_.Weight += query_.AsFloat(columns_.Weight);
        if (columns_.Ranking >= 0) sums_.Ranking += query_.AsFloat(columns_.Ranking);
        if (columns_.Results >= 0) sums_.Results += query_.AsFloat(columns_.Results);
    }

    void WriteRow() {
        AdvancePosition();
        lines_.push_back("<tr>");
        if (IsNumbered(kind_)) lines_.push_back("<td>" + std::to_string(position_) + " </td>");
        const auto& fields = query_.Fields();
        for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
            if (f == teamColumn_) {
                lines_.push_back("<td class=\"tdleft\">" + EscapeCellText(TeamName()) + "</td>");
                continue;
            }
            if (dayCells_ && dayColumn_[f]) {
                lines_.push_back(DayCell(f, fields[f].Name));
                continue;
            }
            const char* cellClass = IsNumeric(fields[f].DataType) ? "tdright" : "tdleft";
            std::string text = ReportCellText(query_, f);
            if (!IsMarkupColumn(kind_, fields[f].Name)) text = EscapeCellText(text);
            lines_.push_back("<td class=\"" + std::string(cellClass) + "\">" + text + "</td>");
        }
        lines_.push_back("</tr>");
    }

    // The sum of a column under that column, so the subtotals line up with the rows above.
    std::string SumFor(int column) const {
        if (column == columns_.Dead) return std::to_string(sums_.Dead);
        if (column == columns_.Weight) return Decimals(sums_.Weight);
        if (column == columns_.Ranking) return Decimals(sums_.Ranking);
        if (column == columns_.Results) return Decimals(sums_.Results);
        return {};
    }

    void WriteSubtotal() {
        int fieldCount = query_.FieldCount();
        int firstSum = fieldCount;
        for (int column : {columns_.Dead, columns_.Weight, columns_.Ranking, columns_.Results})
            if (column >= 0 && column < firstSum) firstSum = column;
        lines_.push_back("<tr>");
        lines_.push_back("<td class=\"tdleft\" colspan=\"" + std::to_string(firstSum + 1) +
                         "\"><b><tl>Totals for</tl> " + EscapeCellText(division_.value_or("")) +
                         "</b></td>");
        for (int column = firstSum; column < fieldCount; ++column) {
            std::string sum = SumFor(column);
            lines_.push_back(sum.empty() ? "<td></td>"
                                         : "<td class=\"tdright\"><b>" + sum + "</b></td>");
        }
        lines_.push_back("</tr>");
    }

    static int TeamColumnOf(const std::vector<TFieldInfo>& fields) {
        for (int i = 0; i < static_cast<int>(fields.size()); ++i)
            if (SameText(fields[i].Name, "TEAM")) return i;
        return -1;
    }

    // The shared name of the team the row's key names: "L" and a link, or "N" and the name of a
    // team without a link; empty as a missing name would be.
    std::string TeamName() const {
        if (query_.IsNull(teamColumn_)) return {};
        std::string key = query_.AsString(teamColumn_);
        if (key.starts_with("N")) return key.substr(1);
        auto found = teamNames_->find(key.substr(1));
        return found == teamNames_->end() ? std::string() : found->second;
    }

    // The day sum of the row's key (the column's value) for this column.
    std::string DayCell(int column, const std::string& name) const {
        std::string upper = UpperCase(name);
        const char* cellClass = dayCells_->Columns.at(upper) ? "tdright" : "tdleft";
        std::string text;
        if (!query_.IsNull(column)) {
            std::string key = query_.AsString(column);
            if (kind_ == rkDivisionDaily) key = DivisionKey(key);
            auto row = dayCells_->Cells.find(key);
            if (row != dayCells_->Cells.end()) {
                auto cell = row->second.find(upper);
                if (cell != row->second.end()) text = cell->second;
            }
        }
        return "<td class=\"" + std::string(cellClass) + "\">" + EscapeCellText(text) + "</td>";
    }

    TfbConnection& query_;
    TReportKind kind_;
    TReportColumns columns_;
    const TTeamNames* teamNames_;
    int teamColumn_;
    const TDayCells* dayCells_;
    std::vector<bool> dayColumn_;
    std::vector<std::string> lines_;
    int position_ = 0;
    int tieCount_ = 1;
    std::optional<std::string> category_;
    std::optional<std::string> ranking_;
    std::optional<std::string> division_;
    TDivisionSums sums_;
};

} // namespace

std::string ReportCellText(const TfbConnection& query, int column) {
    if (column < 0 || query.IsNull(column)) return {};
    TFieldType type = query.Fields()[column].DataType;
    if (type == TFieldType::BCD || type == TFieldType::Float)
        return Decimals(query.AsFloat(column));
    return query.AsString(column);
}

std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId) {
    return TReportWriter(query, kind, rules, {}).Write(tableId);
}

std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId,
                                          const TSharedCells& shared) {
    return TReportWriter(query, kind, rules, shared).Write(tableId);
}

bool IsNumericField(TFieldType type) {
    switch (type) {
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Float:
    case TFieldType::BCD:
    case TFieldType::LargeInt:
        return true;
    default:
        return false;
    }
}

std::string DivisionKey(std::string division) {
    while (!division.empty() && division.back() == ' ')
        division.pop_back();
    return division;
}

std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules) {
    return ReportTableLines(query, kind, rules, NewGUID());
}

} // namespace ws
