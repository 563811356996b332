// The replication support's site tree: the publisher of a site, the route from a site up to the
// root, and the next site on the way between two sites.
#include "jobs/replication_info.h"

#include "base/error_log.h"
#include "interfaces/record_buffer_interface.h"
#include "jobs/replication_fields.h"
#include "jobs/replication_texts.h"
#include "platform/com/code_page.h"

#include <algorithm>

namespace {

constexpr int kSiteLogCode = 1222;

std::string Ansi(const std::u16string& text) {
    return platform::com::WideToAnsi(text);
}

} // namespace

void ReplicationInfo::GetSitePublisher(const std::u16string& site, std::u16string& publisher) {
    if (const auto cached = m_publisherCache.find(site); cached != m_publisherCache.end()) {
        publisher = cached->second;
        return;
    }
    CComPtr<IVantrelSelection> selection =
        Select("Folder_All_Location", u"IDENT=" + jobs::SqlTextLiteral(site), nullptr);
    CComPtr<IRecordBuffer> record;
    if (selection == nullptr || FAILED(selection->GetRecordAt(0, &record)) || record == nullptr) {
        errplog(kSiteLogCode, "Did not find site %s in location table", Ansi(site).c_str());
        return;
    }
    publisher = jobs::RecordFieldText(record, u"PUBLISHER");
    // The root's blank publisher is not kept: a root that gets a publisher later is seen.
    if (!jobs::IsBlankText(publisher))
        m_publisherCache[site] = publisher;
}

HRESULT ReplicationInfo::SiteExists(const std::u16string& site) {
    std::u16string key;
    return GetSiteQelkey(site, key);
}

void ReplicationInfo::AppendPublisherChain(std::vector<std::u16string>& route) {
    while (true) {
        std::u16string publisher;
        GetSitePublisher(route.back(), publisher);
        if (jobs::IsBlankText(publisher))
            return;
        // The sites form a tree; a chain that returns to a site of the route would never end.
        const bool onRoute =
            std::any_of(route.begin(), route.end(), [&publisher](const std::u16string& site) {
                return jobs::EqualNoCase(site, publisher);
            });
        if (onRoute) {
            errplog(kSiteLogCode, "GetSiteRoute: the publishers of site %s return to site %s",
                    Ansi(route.front()).c_str(), Ansi(publisher).c_str());
            return;
        }
        route.push_back(publisher);
    }
}

HRESULT ReplicationInfo::GetSiteRoute(const std::u16string& site,
                                      std::vector<std::u16string>& route) {
    route.clear();
    const HRESULT exists = SiteExists(site);
    if (FAILED(exists))
        return exists;
    route.push_back(site);
    AppendPublisherChain(route);
    return S_OK;
}

HRESULT ReplicationInfo::GetNextRelaySite(const std::u16string& from, const std::u16string& to,
                                          std::u16string& next) {
    std::vector<std::u16string> routeFrom;
    std::vector<std::u16string> routeTo;
    GetSiteRoute(from, routeFrom);
    GetSiteRoute(to, routeTo);
    for (size_t a = 0; a < routeFrom.size(); ++a) {
        for (size_t b = 0; b < routeTo.size(); ++b) {
            if (!jobs::EqualNoCase(routeFrom[a], routeTo[b]))
                continue;
            // Meeting at the start: the target lies below the start (or is the start), and the
            // way leads one step down towards it; elsewhere it leads up to the publisher.
            next = a > 0 ? routeFrom[1] : b > 0 ? routeTo[b - 1] : to;
            return S_OK;
        }
    }
    errplog(kSiteLogCode, "Site %s has no route to site %s", Ansi(from).c_str(), Ansi(to).c_str());
    return E_FAIL;
}
