/*
 * Serves resources from a cache held by each Resources object. On a miss, get calls the loader
 * that registerKind stored for the kind in one program-wide table and caches its result.
 */
#include "platform/Resource.h"

#include "platform/FieldCodec.h"

namespace bl {

namespace {
std::map<std::string, Resources::Loader>& loaders() {
    // Built on first use, so registerKind also works during static initialisation.
    static std::map<std::string, Resources::Loader> l;
    return l;
}
}  // namespace

void Resources::registerKind(const std::string& kind, Loader loader) { loaders()[kind] = std::move(loader); }

void Resources::add(const std::string& kind, const std::string& name, std::shared_ptr<Resource> r) {
    if (r && r->resourceName.empty()) r->resourceName = name;
    cache_[kind][name] = std::move(r);
}

std::shared_ptr<Resource> Resources::get(const std::string& kind, const std::string& name) {
    auto& byName = cache_[kind];
    auto it = byName.find(name);
    if (it != byName.end()) return it->second;
    auto lt = loaders().find(kind);
    if (lt == loaders().end()) return nullptr;
    std::shared_ptr<Resource> r = lt->second(name, *this);
    // A failed load is not cached, so the next get for that name runs the loader again.
    if (r) {
        if (r->resourceName.empty()) r->resourceName = name;
        byName[name] = r;
    }
    return r;
}

const std::string& ResourceName(const Resource* r) { return r->resourceName; }

}  // namespace bl
