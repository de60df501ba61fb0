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
// a random key of the settling, what it settles and the payment's place in it. The row
// travels as every payment does; a device that holds payments of two settlings of one kind
// of one sale keeps the one whose id is the smaller without the place (the earlier
// settling, then the smaller key) and sets the other aside. Payments written at checkout
// have random ids and are never set aside; so are those of an order closed by a device that
// wrote random ids for a closing, which stay as they came.
//
// Only settlings of one kind compete: two closings of one order, or two payments of one
// balance. The closing kept may leave a balance (the order grew on the till whose closing
// was set aside); a balance paid after it was made with that closing in sight, and stands.
// Ids written before settlings named their kind read as balance settlings.
//
// What is set aside leaves the sale's payments, here and (through a deletion queued for the
// server) on the server, and is kept in set_aside_payments on every device that held it:
// the money that other till took is not counted twice, and is not lost without a trace for
// the person who counts the day's takings. A payment not yet sent stays among the sale's
// payments until it is, so that the other tills get it too (a pulled deletion of a payment
// is not applied: each device sets the payment aside itself). The sale's paid amount, balance,
// status and (for a sale that is not on credit) payment method are then made from the
// payments kept, by agreeWithKeptPayments, the same on every device.
namespace balance_settlings {

// The most payments one settling can hold: the place takes 11 bits of the id.
inline constexpr int kMostPayments = 2048;

enum class SettlingKind { balance, closing };

struct Settling {
    int64_t atMs = 0;
    uint64_t key = 0;  // 62 random bits
    SettlingKind kind = SettlingKind::balance;
};

struct SettlingPayment {
    // The id without the payment's place: equal for the payments of one settling, and
    // ordered as the settlings are (time first).
    QString settling;
    int64_t atMs = 0;
    int position = 0;
    SettlingKind kind = SettlingKind::balance;
};

struct SetAsidePayment {
    QString id;
    QString saleId;
    QString methodName;
    double amount = 0;  // major units
    QDateTime settledAt;
    QDateTime setAsideAt;
};

// A new settling of that kind made at `at`, with a fresh random key.
Settling newSettling(const QDateTime& at, SettlingKind kind);
// The id of the payment at `position` (0 to kMostPayments - 1) of the settling.
QString paymentId(const Settling& settling, int position);
// What a payment id says of its settling; none for any id that is not of a settling.
std::optional<SettlingPayment> readPaymentId(const QString& id);

// Keeps the payments of one settling of each kind of the sale and sets the others aside,
// then makes the sale agree with the payments kept; the number of payments newly set aside
// or sent since (0 for a sale of another business or with one settling of each kind).
int keepOneSettling(DbSession& s, const QString& businessId, const QString& saleId,
                    const QDateTime& now);
// After a pull page: the sales of these payments and those whose set
// aside payments have been sent since are looked at as above, and every one of those and of
// these sales that holds payments set aside is made to agree with its payments kept. The
// sales changed.
QStringList keepOneSettlingAfterPull(DbSession& s, const QString& businessId,
                                     const QStringList& paymentIds, const QStringList& saleIds,
                                     const QDateTime& now);
// The same for every sale of the business that holds payments of two settlings or more, or
// payments set aside.
QStringList keepOneSettlingOfEachSale(DbSession& s, const QString& businessId,
                                      const QDateTime& now);

// The sale's paid amount (its payments kept), balance (what they leave of its final amount,
// never below 0), payment status and, for a sale that is not on credit, payment method (the
// payments kept, in the order they were made), for a closed sale that holds payments set
// aside. Whether the sale was written.
bool agreeWithKeptPayments(DbSession& s, const QString& saleId);

// The payments set aside of a sale, in the order the settlings were made.
std::vector<SetAsidePayment> setAsidePayments(DbSession& s, const QString& saleId);

}  // namespace balance_settlings
