#include "web/router.h"

namespace ws {

void TRouter::Add(TTable& table, const std::vector<TRoute>& routes) {
    for (const auto& route : routes)
        table.insert_or_assign(route.Name, route);
}

void TRouter::AddDataRoutes(const std::vector<TRoute>& routes) {
    Add(data_, routes);
}
void TRouter::AddPageRoutes(const std::vector<TRoute>& routes) {
    Add(pages_, routes);
}

bool TRouter::Allowed(const TRoute& route, const TPageRequest& request, const TSettings& settings) {
    if (route.NeedsParam && request.Params.empty()) return false;
    if (route.Access != TAccess::Any && request.Foreign) return false;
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
