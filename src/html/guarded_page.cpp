/*
 * Wraps a page handler so that an exception thrown while building a page is logged under the
 * page's name and turned into a short error page.
 */
#include "html/guarded_page.h"

#include "html/html_text.h"
#include "support/event_log.h"

#include <exception>

namespace ws {

TPageHandler GuardedPage(const std::string& name, TPageHandler handler) {
    // The closure keeps its own copy of name and the moved handler.
    return [name, handler = std::move(handler)](const TPageRequest& request,
                                                TPageResponse& response) -> std::string {
        try {
            return handler(request, response);
        } catch (const std::exception& e) {
            LogEvent(TEventLevel::Error, name + ": " + e.what());
            return "<tl>There was an error building this page</tl>: " + EscapeHTML(e.what());
        } catch (...) {
            LogEvent(TEventLevel::Error, name + ": unknown error");
            return "<tl>There was an error building this page</tl>";
        }
    };
}

} // namespace ws
