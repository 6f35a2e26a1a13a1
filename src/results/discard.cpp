#include "results/discard.h"

#include "db/sql_operations.h"
#include "html/display_format.h"
#include "support/text_utils.h"

namespace ws {

bool ToggleDiscard(const std::string& file, const std::vector<std::string>& params,
                   std::string& errorHtml) {
    errorHtml.clear();
    if (params.empty() || (params.size() == 1 && params[0].empty())) return true;
    std::string id = Trim(params[0]);
    auto number = ParseInteger(id);
    if (!number) {
        errorHtml = "<tl>Not a weigh-in number</tl>";
        return false;
    }
    std::string current = params.size() > 1 ? Trim(params[1]) : "";
    std::string next = current == "0" ? "1" : "0";
    return ExecuteSQL(DatabaseInfoFor(file),
                      "UPDATE WEIGHIN SET W_DISCARD = " + next +
                          " WHERE W_ID = " + std::to_string(*number) + ";",
                      errorHtml);
}

} // namespace ws
