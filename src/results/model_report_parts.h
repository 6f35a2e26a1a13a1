#pragma once
// What the model's report builders share: value kinds, orders and sums. Only for
// results/model_*.cpp.
#include "results/model_rows.h"
#include "results/results_model.h"
#include "scoring/tour_rules.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace ws::model_report_parts {

using TV = TModelValue;
inline constexpr TFieldType Text = TFieldType::String;
inline constexpr TFieldType Whole = TFieldType::Integer;
inline constexpr TFieldType Sum = TFieldType::LargeInt;
inline constexpr TFieldType Exact = TFieldType::BCD;

// Where a row goes in the order: -1, 0, 1 for before, tied, after.
using TOrder = int;

inline TOrder Ascending(long long a, long long b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
inline TOrder Descending(long long a, long long b) {
    return -Ascending(a, b);
}
// The tour points' direction: falling scale (gptype 0) best first.
inline TOrder TourOrder(const TTourRules& rules, long long a, long long b) {
    return rules.gptype == 0 ? Descending(a, b) : Ascending(a, b);
}

inline std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

inline std::string KeyOf(std::initializer_list<std::string> parts) {
    std::string key;
    for (const std::string& part : parts)
        key += part + '\x1f';
    return key;
}

inline std::string Flag(const std::string& division) {
    return "<flag size=\"16\">" + division + "</flag>";
}

// Sorts rows by order, keeping record order among ties.
template <class T>
void SortRows(std::vector<const T*>& rows, const std::function<TOrder(const T&, const T&)>& order) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&order](const T* a, const T* b) { return order(*a, *b) < 0; });
}

// Integer division of exact numerics keeps the dividend's scale and cuts off the rest, as the
// database divides them.
inline TThousandths Divide(TThousandths dividend, long long divisor) {
    return divisor == 0 ? 0 : dividend / divisor;
}

struct TSums {
    long long Fish = 0, Dead = 0, Short = 0;
    TThousandths Length = 0, Weight = 0, Points = 0;
    void Add(const TModelWeighIn& w) {
        Fish += w.Fish;
        Dead += w.Dead;
        Short += w.Short;
        Length += w.Length;
        Weight += w.Weight;
        Points += w.Points;
    }
};

inline TV AverageOrZero(const TSums& sums) {
    return TV::OfThousandths(sums.Fish == 0 ? 0 : Divide(sums.Weight, sums.Fish));
}

// Each team's name, with its anglers in brackets (record order, null names left out) when
// withAnglers; null with a null name. In the order of the model's teams.
std::vector<std::optional<std::string>> TeamTexts(const TResultsModel& model, bool withAnglers);

} // namespace ws::model_report_parts
