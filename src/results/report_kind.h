#pragma once
// What each kind of results table looks like, one row per kind (report_kind.cpp).
#include "competition/report_kinds.h"

namespace ws {

struct TReportKindTraits {
    TReportKind Kind;
    // A position column; every kind but the weigh-in lists and the statistics has one.
    bool Numbered;
    // The numbering starts afresh at each category.
    bool RestartsPerCategory;
    // Equal ranking values share a position (1, 1, 3).
    bool SharesTiedPositions;
    // One group of columns per weigh-in day.
    bool DayColumns;
    // The TEAM column shows the team's name with its anglers when the competition has them.
    bool TeamColumn;
};

const TReportKindTraits& ReportKindTraits(TReportKind kind);

inline bool IsNumbered(TReportKind kind) {
    return ReportKindTraits(kind).Numbered;
}
inline bool RestartsPerCategory(TReportKind kind) {
    return ReportKindTraits(kind).RestartsPerCategory;
}
inline bool SharesTiedPositions(TReportKind kind) {
    return ReportKindTraits(kind).SharesTiedPositions;
}
inline bool HasDayColumns(TReportKind kind) {
    return ReportKindTraits(kind).DayColumns;
}
inline bool ShowsTeamColumn(TReportKind kind) {
    return ReportKindTraits(kind).TeamColumn;
}

} // namespace ws
