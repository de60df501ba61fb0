#pragma once

#include <QString>
#include <map>
#include <vector>

#include "features/sales/domain/history/sales_history_view.h"
#include "features/sales/presentation/history/sales_timeline_model.h"

class AppLocalizations;

// The cards of a timeline, newest first, with their texts: a month of a busy shop is
// thousands of cards, so each distinct amount, day, payment method and staff name is made
// into text once and shared by the cards that show it.
std::vector<SalesTimelineModel::Row> salesTimelineRows(
    const SalesHistoryView& view, const AppLocalizations& texts, const QString& currency,
    const std::map<QString, QString>& staffNames);
