#include "results/report_table.h"

#include "competition/comp_rec.h"
#include "html/html_text.h"
#include "results/limits.h"
#include "results/model_rows.h"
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
    return kind == TReportKind::rkDiscardList &&
           (SameText(name, "DISCARD") || SameText(name, "REPRINT"));
}

std::string Decimals(double value) {
    return FormatFloat(value, results_limits::ReportDecimals);
}

// Running sums of one division for its subtotal row.
struct TDivisionSums {
    long long Dead = 0;
    double Weight = 0, Ranking = 0, Results = 0;
};

// A cell's text as ReportCellText gives it, from a query or from the model's rows.
template <class TRows> std::string CellText(const TRows& query, int column) {
    if (column < 0 || query.IsNull(column)) return {};
    TFieldType type = query.Fields()[column].DataType;
    if (type == TFieldType::BCD || type == TFieldType::Float)
        return Decimals(query.AsFloat(column));
    return query.AsString(column);
}

// The table's lines go straight into one text, each followed by CR LF: a results table has tens
// of thousands of cells, and a string per line would cost more than writing them. The rows come
// from an open query or from the model (TModelRows), read alike.
template <class TRows> class TReportWriter {
  public:
    TReportWriter(TRows& query, TReportKind kind, const TTourRules& rules,
                  const TSharedCells& shared)
        : query_(query), kind_(kind), columns_(FindColumns(query.Fields(), rules)),
          teamNames_(shared.TeamNames),
          teamColumn_(shared.TeamNames ? TeamColumnOf(query.Fields()) : -1),
          dayCells_(shared.DayCells) {
        for (const TFieldInfo& field : query.Fields()) {
            TColumnPlan plan;
            plan.Class = IsNumeric(field.DataType) ? "tdright" : "tdleft";
            plan.Markup = IsMarkupColumn(kind_, field.Name);
            plan.Decimals =
                field.DataType == TFieldType::BCD || field.DataType == TFieldType::Float;
            if (dayCells_) {
                const std::string name = UpperCase(field.Name);
                const auto& days = dayCells_->Columns;
                for (std::size_t d = 0; d < days.size(); ++d)
                    if (days[d].Name == name) {
                        plan.Day = static_cast<int>(d);
                        plan.Class = days[d].Numeric ? "tdright" : "tdleft";
                    }
            }
            plans_.push_back(std::move(plan));
        }
    }

    // Room for the whole table at once: growing a text of megabytes copies it each time.
    void Reserve(std::size_t rows) {
        out_.reserve((rows + 1) * (plans_.size() + 2) * results_limits::ReportCellBytes);
    }

    std::string Write(const std::string& id) {
        Line("<table class=\"teamresulttable\" id=\"" + id + "\">");
        WriteHeader();
        for (; !query_.Eof(); query_.Next())
            WriteRow();
        // A row that cannot be fetched ends the loop like the last one; a cut table would
        // show wrong standings, so the reader gets the error instead.
        if (TResult fetched = query_.LastError(); !fetched) return FetchFailed(fetched);
        if (kind_ == TReportKind::rkDivisionTeams && division_) WriteSubtotal();
        Line("</table>");
        Line("<input class=\"clipboard\" type=\"button\" value=\"Copy to Clipboard\" "
             "onclick=\"selectElementContents( document.getElementById('" +
             id + "') );\">");
        return std::move(out_);
    }

  private:
    // How each column's cells are written, worked out once for all rows.
    struct TColumnPlan {
        const char* Class = "tdleft";
        bool Markup = false;   // the statement's own markup, not escaped
        bool Decimals = false; // exact and floating numbers with three decimals
        int Day = -1;          // a day sum filled in from the shared cells: its column there
    };

    void Line(std::string_view text) {
        out_.append(text);
        out_ += "\r\n";
    }

    std::string FetchFailed(const TResult& error) const {
        LogEvent(TEventLevel::Error, "Results table (kind " +
                                         std::to_string(static_cast<int>(kind_)) +
                                         ") cut short: " + error.KindAndMessage());
        return "<p class=\"reporterror\"><tl>This table could not be read:</tl> " +
               KindAndMessageHtml(error) + "</p>\r\n";
    }

    void WriteHeader() {
        Line("<tr>");
        if (IsNumbered(kind_)) Line("<th><tl>POS</tl></th>");
        // The column the places follow is marked: a phone keeps it in view.
        for (int f = 0; f < static_cast<int>(query_.Fields().size()); ++f)
            Line(std::string(f == columns_.Ranking ? "<th class=\"rankby\">" : "<th>") + "<tl>" +
                 ReplaceText(query_.Fields()[f].Name, "_", " ") + "</tl></th>");
        Line("</tr>");
    }

    std::string Value(int column) const { return column < 0 ? "" : query_.AsString(column); }

    void AdvancePosition() {
        if (RestartsPerCategory(kind_) && Value(columns_.Category) != category_) {
            category_ = Value(columns_.Category);
            position_ = 0;
            tieCount_ = 1;
            ranking_.reset();
        }
        if (kind_ == TReportKind::rkDivisionTeams) StartOrAddDivision();
        if (!SharesTiedPositions(kind_)) {
            ++position_;
            return;
        }
        std::string value = CellText(query_, columns_.Ranking);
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

    void OpenCell(const char* cellClass) {
        out_ += "<td class=\"";
        out_ += cellClass;
        out_ += "\">";
    }

    void WriteRow() {
        AdvancePosition();
        Line("<tr>");
        if (IsNumbered(kind_)) Line("<td>" + std::to_string(position_) + " </td>");
        dayRow_ = nullptr;
        dayRowRead_ = false;
        for (int f = 0; f < static_cast<int>(plans_.size()); ++f) {
            const TColumnPlan& plan = plans_[f];
            if (f == teamColumn_) {
                OpenCell("tdleft");
                AppendEscapedCellText(out_, TeamName());
            } else if (plan.Day >= 0) {
                OpenCell(plan.Class);
                AppendEscapedCellText(out_, DayCell(f, plan.Day));
            } else {
                OpenCell(plan.Class);
                if (query_.IsNull(f)) {
                } else if (plan.Decimals) {
                    AppendEscapedCellText(out_, Decimals(query_.AsFloat(f)));
                } else if (plan.Markup) {
                    out_.append(query_.AsStringView(f));
                } else {
                    AppendEscapedCellText(out_, query_.AsStringView(f));
                }
            }
            Line("</td>");
        }
        Line("</tr>");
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
        Line("<tr>");
        Line("<td class=\"tdleft\" colspan=\"" + std::to_string(firstSum + 1) +
             "\"><b><tl>Totals for</tl> " + EscapeCellText(division_.value_or("")) + "</b></td>");
        for (int column = firstSum; column < fieldCount; ++column) {
            std::string sum = SumFor(column);
            Line(sum.empty() ? "<td></td>" : "<td class=\"tdright\"><b>" + sum + "</b></td>");
        }
        Line("</tr>");
    }

    static int TeamColumnOf(const std::vector<TFieldInfo>& fields) {
        for (int i = 0; i < static_cast<int>(fields.size()); ++i)
            if (SameText(fields[i].Name, "TEAM")) return i;
        return -1;
    }

    // The shared name of the team the row's key names: "L" and a link, or "N" and the name of a
    // team without a link; empty as a missing name would be.
    std::string_view TeamName() const {
        if (query_.IsNull(teamColumn_)) return {};
        std::string_view key = query_.AsStringView(teamColumn_);
        if (key.starts_with("N")) return key.substr(1);
        auto found = teamNames_->find(std::string(key.substr(1)));
        return found == teamNames_->end() ? std::string_view() : found->second;
    }

    // The day sum of the row's key (the column's value) for this column. Every day column of a
    // row holds the same key, so the row's sums are looked up once.
    std::string_view DayCell(int column, int day) {
        if (query_.IsNull(column)) return {};
        std::string key(query_.AsStringView(column));
        if (kind_ == TReportKind::rkDivisionDaily) key = DivisionKey(key);
        if (!dayRowRead_ || key != dayKey_) {
            auto row = dayCells_->Cells.find(key);
            dayRow_ = row == dayCells_->Cells.end() ? nullptr : &row->second;
            dayKey_ = std::move(key);
            dayRowRead_ = true;
        }
        if (!dayRow_ || static_cast<std::size_t>(day) >= dayRow_->size()) return {};
        return (*dayRow_)[static_cast<std::size_t>(day)];
    }

    TRows& query_;
    TReportKind kind_;
    TReportColumns columns_;
    const TTeamNames* teamNames_;
    int teamColumn_;
    const TDayCells* dayCells_;
    std::vector<TColumnPlan> plans_;
    const std::vector<std::string>* dayRow_ = nullptr;
    std::string dayKey_;
    bool dayRowRead_ = false;
    std::string out_;
    int position_ = 0;
    int tieCount_ = 1;
    std::optional<std::string> category_;
    std::optional<std::string> ranking_;
    std::optional<std::string> division_;
    TDivisionSums sums_;
};

} // namespace

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string ReportCellText(const TfbConnection& query, int column) {
    return CellText(query, column);
}

std::string ReportTableText(TfbConnection& query, TReportKind kind, const TTourRules& rules,
                            const std::string& tableId, const TSharedCells& shared) {
    return TReportWriter<TfbConnection>(query, kind, rules, shared).Write(tableId);
}

std::string ReportTableText(TModelRows& rows, TReportKind kind, const TTourRules& rules,
                            const std::string& tableId) {
    TReportWriter<TModelRows> writer(rows, kind, rules, {});
    writer.Reserve(rows.ReadableRows());
    return writer.Write(tableId);
}

std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId) {
    return SplitLines(ReportTableText(query, kind, rules, tableId, {}));
}

std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId,
                                          const TSharedCells& shared) {
    return SplitLines(ReportTableText(query, kind, rules, tableId, shared));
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
