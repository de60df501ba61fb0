#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "business_record.h"
#include "json.h"

// A socket token handed out by sync_socket_token.php and not yet used.
struct SocketGrant {
    QString businessId;
    QString deviceId;
};

// The whole server state, in memory. Handlers change it; tests read and steer it directly.
class SyncServerState : public QObject {
    Q_OBJECT

public:
    // How many replaced codes a business still answers to.
    static constexpr int kRetainedRetiredCodes = 8;

    enum class CodeMatch { currentOnly, currentOrRetired };

    explicit SyncServerState(QObject* parent = nullptr) : QObject(parent) {}

    BusinessRecord* businessById(const QString& id);
    const BusinessRecord* businessById(const QString& id) const;
    // The business that answers to the code, normalised first; nullptr for none.
    BusinessRecord* businessByCode(const QString& code, CodeMatch match);
    BusinessRecord& createBusiness(const QString& id, const QString& syncCode);
    // The new code becomes current, the old one is retired, and the auth epoch rises.
    void rotateSyncCode(BusinessRecord& business, const QString& newCode);
    void removeBusiness(const QString& id);
    std::vector<const BusinessRecord*> businesses() const;

    // Tells the sockets of the business's other devices that there is something to pull.
    void announceChanges(const QString& businessId, const QString& originDeviceId);

    QString issueSocketToken(const QString& businessId, const QString& deviceId);
    // The grant of an unused token, consumed; none for an unknown or used token.
    std::optional<SocketGrant> takeSocketToken(const QString& token);

    // installation id -> the last heartbeat body; a delete request removes the entry.
    std::map<QString, Json> usageInstallations;
    // Every accepted feedback body, in arrival order.
    std::vector<Json> feedback;

signals:
    void changesAvailable(const QString& businessId, const QString& originDeviceId);
    void businessRemoved(const QString& businessId);

private:
    std::map<QString, BusinessRecord> businesses_;
    std::map<QString, SocketGrant> socketTokens_;
};
