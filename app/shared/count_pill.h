#pragma once

class QLabel;
class QString;
class QWidget;
struct AppTheme;

// A count ("6 items") on a pill of the primary container colour whose ends are half circles
// at any height: a label grows taller for Arabic marks above and below its letters, and a
// fixed corner radius then turned the pill into a rounded box.
QLabel* makeCountPill(const AppTheme& theme, const QString& objectName, QWidget* parent);
