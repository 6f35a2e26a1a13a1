/*
 * Keeps two name tables of routes and answers lookups by the request's document, turning a route
 * whose access rules the request fails into no match. Routes are registered with AddDataRoutes and
 * AddPageRoutes, and MarkChanging then flags the named ones. Allowed is the single gate that both
 * lookups pass through.
 */
#include "web/router.h"

namespace ws {

void TRouter::Add(TTable& table, const std::vector<TRoute>& routes) {
    // A later route of the same name replaces the earlier one, including any Changes mark it
    // carried, so marking must come after adding.
    for (const auto& route : routes)
        table.insert_or_assign(route.Name, route);
}

void TRouter::AddDataRoutes(const std::vector<TRoute>& routes) {
    Add(data_, routes);
}
void TRouter::AddPageRoutes(const std::vector<TRoute>& routes) {
    Add(pages_, routes);
}

std::vector<std::string> TRouter::MarkChanging(const std::vector<std::string>& names) {
    std::vector<std::string> missing;
    for (const auto& name : names) {
        bool found = false;
        // A name held in both tables is marked in each.
        for (TTable* table : {&data_, &pages_})
            if (auto it = table->find(name); it != table->end()) {
                it->second.Changes = true;
                found = true;
            }
        if (!found) missing.push_back(name);
    }
    return missing;
}

bool TRouter::Allowed(const TRoute& route, const TPageRequest& request, const TSettings& settings) {
    if (route.NeedsParam && request.Params.empty()) return false;
    if (route.Access != TAccess::Any && request.Foreign) return false;
    // A page of another site can make the station's browser send a plain request with the
    // station's rights; a change needs the proof that one of the station's pages sent it.
    bool changes = route.Changes || request.Method == "POST";
    // Example: a Local route reached by a local POST without the station-page proof is refused
    // even though IsLocal holds, while routes open to Any skip both this check and the Foreign
    // one.
    if (route.Access != TAccess::Any && changes && !request.FromStationPage) return false;
    switch (route.Access) {
    case TAccess::Any:
        return true;
    case TAccess::Local:
        return request.IsLocal;
    case TAccess::LocalOrDevices:
        return MayWeighIn(request.IsLocal, !request.WeighDevice.empty(), settings.MANYDEVICES,
                          settings.PAIRDEVICES);
    }
    return false;
}

const TRoute* TRouter::Find(const TTable& table, const TPageRequest& request,
                            const TSettings& settings) {
    auto it = table.find(request.Document);
    if (it == table.end() || !Allowed(it->second, request, settings)) return nullptr;
    return &it->second;
}

const TRoute* TRouter::FindData(const TPageRequest& request, const TSettings& settings) const {
    return Find(data_, request, settings);
}

const TRoute* TRouter::FindPage(const TPageRequest& request, const TSettings& settings) const {
    return Find(pages_, request, settings);
}

} // namespace ws
