#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The date line of the history's cards, "Mar 4, 2026 · 14:05" in local time, for the many
// cards of one build: each day's part is formatted once, the time of each card by hand.
class CardDates {
public:
    QString operator()(const QDateTime& at);

private:
    QDate day_;
    QString dayText_;
};
