#include "results/dashboard_decimals.h"

#include "results/limits.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

namespace ws {
namespace {

enum class TFigure { Points, TourPoints };

// A column of a panel's table (the position column counts) that holds a figure.
struct TFigureColumn {
    std::string TDashboard::*Panel;
    int Column;
    TFigure Figure;
};

// The columns of the panel statements of results/dashboard.cpp.
const TFigureColumn FigureColumns[] = {
    {&TDashboard::OverallPositions, 2, TFigure::Points},
    {&TDashboard::CategoryWinners, 3, TFigure::Points},
    {&TDashboard::Everybody, 2, TFigure::Points},
    {&TDashboard::DivisionStandings, 2, TFigure::Points},
    {&TDashboard::DivisionDetail, 2, TFigure::TourPoints},
    {&TDashboard::EverybodyDetail, 3, TFigure::TourPoints},
    {&TDashboard::EverybodyDetail, 6, TFigure::Points},
};

// Where every team's figure is: its own panel, one row per team.
const TFigureColumn& EveryTeam(TFigure figure) {
    return figure == TFigure::Points ? FigureColumns[2] : FigureColumns[5];
}

// Calls visit with each data cell's text of the column, and puts back what it returns.
std::string EachCell(const std::string& table, int column,
                     const std::function<std::string(const std::string&)>& visit) {
    static const std::string open = "<td>", close = "</td>";
    std::string out;
    std::size_t at = 0;
    for (std::size_t row = table.find("<tr>"); row != std::string::npos;
         row = table.find("<tr>", row + 1)) {
        std::size_t end = table.find("</tr>", row);
        std::size_t cell = row;
        for (int c = 0; c <= column; ++c) {
            cell = table.find(open, cell);
            if (cell == std::string::npos || cell > end) break;
            cell += open.size();
            if (c < column) continue;
            std::size_t cellEnd = table.find(close, cell);
            if (cellEnd == std::string::npos || cellEnd > end) break;
            out.append(table, at, cell - at);
            out += visit(table.substr(cell, cellEnd - cell));
            at = cellEnd;
        }
    }
    out.append(table, at);
    return out;
}

// The digits after the point of a number written with them, or none for any other text.
std::optional<std::string> Fraction(const std::string& text) {
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t point = text.find('.');
    if (point == std::string::npos || point == start || point + 1 == text.size()) return {};
    auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::string_view whole = std::string_view(text).substr(start, point - start);
    std::string fraction = text.substr(point + 1);
    if (!digits(whole) || !digits(fraction)) return {};
    return fraction;
}

// The number with its decimals beyond the given count left out when they are zeros.
std::string Cut(const std::string& text, int decimals) {
    std::optional<std::string> fraction = Fraction(text);
    if (!fraction || static_cast<int>(fraction->size()) <= decimals) return text;
    std::string_view dropped = std::string_view(*fraction).substr(decimals);
    if (dropped.find_first_not_of('0') != std::string_view::npos) return text;
    std::size_t keep = text.size() - dropped.size() - (decimals == 0 ? 1 : 0);
    return text.substr(0, keep);
}

} // namespace

int DecimalsUsed(const std::vector<std::string>& numbers) {
    int used = 0;
    for (const std::string& number : numbers)
        if (std::optional<std::string> fraction = Fraction(number)) {
            std::size_t last = fraction->find_last_not_of('0');
            int needed = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
            used = std::max(used, needed);
        }
    return std::min(used, results_limits::ReportDecimals);
}

TDashboard WithCompetitionDecimals(TDashboard dashboard) {
    int decimals[2] = {};
    for (TFigure figure : {TFigure::Points, TFigure::TourPoints}) {
        const TFigureColumn& all = EveryTeam(figure);
        std::vector<std::string> values;
        (void)EachCell(dashboard.*all.Panel, all.Column, [&values](const std::string& cell) {
            values.push_back(cell);
            return cell;
        });
        decimals[static_cast<int>(figure)] = DecimalsUsed(values);
    }
    for (const TFigureColumn& figure : FigureColumns) {
        int used = decimals[static_cast<int>(figure.Figure)];
        dashboard.*figure.Panel =
            EachCell(dashboard.*figure.Panel, figure.Column,
                     [used](const std::string& cell) { return Cut(cell, used); });
    }
    return dashboard;
}

} // namespace ws
