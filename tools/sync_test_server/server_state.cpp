/*
 * Keeps businesses and unused socket tokens in memory and signals changes to listeners such as
 * SocketHub. Businesses are keyed by id, so finding one by code is a scan. Codes pass through
 * normalizeSyncCode() both when stored and when looked up, which lets plain equality decide a
 * match.
 */
#include "server_state.h"

#include <QUuid>

#include "sync_tables.h"

BusinessRecord* SyncServerState::businessById(const QString& id) {
    const auto it = businesses_.find(id);
    return it == businesses_.end() ? nullptr : &it->second;
}

const BusinessRecord* SyncServerState::businessById(const QString& id) const {
    const auto it = businesses_.find(id);
    return it == businesses_.end() ? nullptr : &it->second;
}

BusinessRecord* SyncServerState::businessByCode(const QString& code, CodeMatch match) {
    const QString wanted = normalizeSyncCode(code);
    if (wanted.isEmpty()) return nullptr;
    // Current codes of all businesses are tried before any retired one, so a code retired by one
    // business and now current for another finds the latter.
    for (auto& [id, business] : businesses_) {
        if (business.syncCode == wanted) return &business;
    }
    if (match == CodeMatch::currentOnly) return nullptr;
    for (auto& [id, business] : businesses_) {
        if (business.retiredCodes.contains(wanted)) return &business;
    }
    return nullptr;
}

BusinessRecord& SyncServerState::createBusiness(const QString& id, const QString& syncCode) {
    // An id already present yields the existing record, with only its id and code rewritten.
    BusinessRecord& business = businesses_[id];
    business.id = id;
    business.syncCode = normalizeSyncCode(syncCode);
    return business;
}

void SyncServerState::rotateSyncCode(BusinessRecord& business, const QString& newCode) {
    // Removing before appending avoids duplicates and keeps the list oldest first, so trimming
    // drops the oldest code.
    business.retiredCodes.removeAll(business.syncCode);
    business.retiredCodes.append(business.syncCode);
    while (business.retiredCodes.size() > kRetainedRetiredCodes)
        business.retiredCodes.removeFirst();
    business.syncCode = normalizeSyncCode(newCode);
    // Returning to a retired code must not leave it in both places: with B current and A retired,
    // rotating to A leaves A current and only B retired.
    business.retiredCodes.removeAll(business.syncCode);
    ++business.authEpoch;
}

void SyncServerState::removeBusiness(const QString& id) {
    if (businesses_.erase(id) == 0) return;
    // Outstanding tokens go before the signal, so none can still be redeemed for this business.
    std::erase_if(socketTokens_,
                  [&id](const auto& entry) { return entry.second.businessId == id; });
    emit businessRemoved(id);
}

std::vector<const BusinessRecord*> SyncServerState::businesses() const {
    std::vector<const BusinessRecord*> out;
    for (const auto& [id, business] : businesses_) out.push_back(&business);
    return out;
}

void SyncServerState::announceChanges(const QString& businessId, const QString& originDeviceId) {
    emit changesAvailable(businessId, originDeviceId);
}

QString SyncServerState::issueSocketToken(const QString& businessId, const QString& deviceId) {
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    socketTokens_[token] = SocketGrant{businessId, deviceId};
    return token;
}

std::optional<SocketGrant> SyncServerState::takeSocketToken(const QString& token) {
    const auto it = socketTokens_.find(token);
    if (it == socketTokens_.end()) return std::nullopt;
    // Copied first, because erasing the entry invalidates the iterator.
    SocketGrant grant = it->second;
    socketTokens_.erase(it);
    return grant;
}
