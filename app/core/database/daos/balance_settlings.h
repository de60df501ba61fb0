#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class DbSession;

// The payments that settle what a sale owes are one unit: those that pay its balance, and
// those that close an open order. Two tills may settle the same sale before either hears of
// the other, each with payments of its own; what they write must end, on every till and the
// server, as the payments of one of the two settlings, the same one everywhere, whichever
// pulls first. A closing pays the whole order and only a closed sale's balance is paid, so
// a closing and a balance settling never both belong to one sale.
//
// A settling names its payments itself: each payment's id is a UUID (version 8, the form
// for ids of an application's own layout) that carries the settling's time in milliseconds,
// a random key of the settling and the payment's place in it. The row travels as every
// payment does; a device that holds payments of two settlings of one sale keeps the one
// whose id is the smaller without the place (the earlier settling, then the smaller key)
// and sets the other aside. Payments written at checkout have random ids and are never set
// aside; so are those of an order closed by a device that wrote random ids for a closing,
// which stay as they came.
//
// What is set aside leaves the sale's payments, here and (through a deletion queued for the
// server) on the server, and is kept in set_aside_payments on this device: the money that
// other till took is not counted twice, and is not lost without a trace for the person who
// counts the day's takings.
namespace balance_settlings {

// The most payments one settling can hold: the place takes 12 bits of the id.
inline constexpr int kMostPayments = 4096;

struct Settling {
    int64_t atMs = 0;
    uint64_t key = 0;  // 62 random bits
};

struct SettlingPayment {
    // The id without the payment's place: equal for the payments of one settling, and
    // ordered as the settlings are (time first).
    QString settling;
    int64_t atMs = 0;
    int position = 0;
};

struct SetAsidePayment {
    QString id;
    QString saleId;
    QString methodName;
    double amount = 0;  // major units
    QDateTime settledAt;
    QDateTime setAsideAt;
};

// A new settling made at `at`, with a fresh random key.
Settling newSettling(const QDateTime& at);
// The id of the payment at `position` (0 to kMostPayments - 1) of the settling.
QString paymentId(const Settling& settling, int position);
// What a payment id says of its settling; none for any id that is not of a settling.
std::optional<SettlingPayment> readPaymentId(const QString& id);

// Keeps the payments of one settling of the sale and sets the others aside; the
// number of payments set aside (0 for a sale of another business or with one settling).
int keepOneSettling(DbSession& s, const QString& businessId, const QString& saleId,
                    const QDateTime& now);
// The same for the sales of these payments, as one pull page names them: only those
// whose ids are of a settling are looked at. The sales that had payments set aside.
QStringList keepOneSettlingForPayments(DbSession& s, const QString& businessId,
                                       const QStringList& paymentIds, const QDateTime& now);
// The same for every sale of the business that holds payments of two settlings or more.
QStringList keepOneSettlingOfEachSale(DbSession& s, const QString& businessId,
                                      const QDateTime& now);

// The payments set aside of a sale, in the order the settlings were made.
std::vector<SetAsidePayment> setAsidePayments(DbSession& s, const QString& saleId);

}  // namespace balance_settlings
