#pragma once
// The name tables of the station: data routes answer a request completely, page routes produce
// the body of a framed page. A name whose access class the reader lacks counts as no match.
#include "support/page_request.h"
#include "support/settings.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ws {

class TRouter {
  public:
    void AddDataRoutes(const std::vector<TRoute>& routes);
    void AddPageRoutes(const std::vector<TRoute>& routes);
    // The body of a page no route answers (the clock page).
    void SetDefaultPage(TPageHandler handler) { defaultPage_ = std::move(handler); }
    // Marks the routes of these names as changing something; returns the names no table holds.
    std::vector<std::string> MarkChanging(const std::vector<std::string>& names);

    // The route for the request's document when its access class is satisfied, else null.
    const TRoute* FindData(const TPageRequest& request, const TSettings& settings) const;
    const TRoute* FindPage(const TPageRequest& request, const TSettings& settings) const;
    const TPageHandler& DefaultPage() const { return defaultPage_; }

    static bool Allowed(const TRoute& route, const TPageRequest& request,
                        const TSettings& settings);

  private:
    using TTable = std::unordered_map<std::string, TRoute>;
    static void Add(TTable& table, const std::vector<TRoute>& routes);
    static const TRoute* Find(const TTable& table, const TPageRequest& request,
                              const TSettings& settings);

    TTable data_;
    TTable pages_;
    TPageHandler defaultPage_;
};

} // namespace ws
