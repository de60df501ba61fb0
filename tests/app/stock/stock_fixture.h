#pragma once

#include <QLabel>

#include "app/backoffice/backoffice_screen_fixture.h"
#include "core/csv/export_stamp.h"
#include "core/services/share_service.h"
#include "features/inventory/presentation/document_print_dialog.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "shared/app_snack_bar.h"
#include "shared/print_orchestration.h"
#include "support/test_clock.h"
#include "support/ui/fake_share_service.h"

// Records the documents sent to the print dialog; `fail`, when set, throws instead.
struct FakePrintDialog : DocumentPrintDialog {
    QList<PdfExportDocument> printed;
    std::function<void()> fail;
    void print(QWidget*, const PdfExportDocument& document) override {
        // Runs before the append, so a print that throws leaves no document in the list.
        if (fail) fail();
        printed.append(document);
    }
};

// A business with stock-tracked products and journal rows on a real database file, a fixed
// clock, and fakes for sharing, printing and the date-range picker.
class StockScreenFixture : public BackofficeScreenFixture {
protected:
    // Thursday 12 March 2026, 10:00 local time.
    const QDateTime kNow{QDate(2026, 3, 12), QTime(10, 0), Qt::LocalTime};

    StockScreenFixture() {
        clock = std::make_shared<TestClock>(kNow);
        shareService = &share;
    }
    void SetUp() override {
        BackofficeScreenFixture::SetUp();
        // The picker lambda reads pickerAnswer when it is called, so a test can change the answer
        // between clicks without new overrides.
        useOverrides({
            documentPrintDialogProvider.overrideWithValue(printer),
            stockDateRangePickerProvider.overrideWithValue(
                [this](QWidget*, const StockHistoryDays& initial, const AppLocalizations&) {
                    // Keeps the days the screen proposed, so a test can check the picker's
                    // starting range.
                    pickerOpenedWith = initial;
                    return pickerAnswer;
                }),
        });
    }

    // Sets the stock directly without a journal row, so the stock and the sum of the movements
    // need not agree.
    QString addProduct(const QString& name, int64_t stock, bool tracksStock = true,
                       bool isService = false) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO products (id, business_id, name, price, stock_qty, "
                            "tracks_stock, is_service, is_available, created_at, updated_at) "
                            "VALUES (?, ?, ?, 100, ?, ?, ?, 1, 1700000000, 1700000000)"),
             {id, business, name, stock, int64_t(tracksStock), int64_t(isService)});
        return id;
    }
    // Writes the journal only and leaves stock_qty alone. The product id may belong to no product,
    // which is how a test gets movements of a deleted one.
    QString addMove(const QString& productId, int64_t delta, const QString& reason,
                    const QDateTime& at, std::optional<QString> userId = std::nullopt,
                    std::optional<QString> note = std::nullopt) {
        const QString id = generateUuid();
        exec(QStringLiteral("INSERT INTO stock_adjustments (id, business_id, product_id, "
                            "quantity_delta, reason_code, note, created_at, user_id) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, business, productId, delta, reason, note ? SqliteValue(*note) : SqliteValue(),
              at.toSecsSinceEpoch(), userId ? SqliteValue(*userId) : SqliteValue()});
        return id;
    }
    // Reads the stored column; it is not computed from the journal.
    int64_t stockOf(const QString& productId) {
        return scalar(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), {productId});
    }
    int64_t journalRows(const QString& productId) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM stock_adjustments WHERE product_id = ?"),
                      {productId});
    }

    FakeShareService share;
    std::shared_ptr<FakePrintDialog> printer = std::make_shared<FakePrintDialog>();
    // Empty stands for a cancelled picker.
    std::optional<StockHistoryDays> pickerAnswer;
    std::optional<StockHistoryDays> pickerOpenedWith;
};
