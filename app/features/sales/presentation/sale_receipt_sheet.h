#pragma once

#include <QFrame>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <optional>

#include "core/config/printer_settings.h"
#include "core/utils/receipt_data.h"

class AppIconWidget;
class BusyButton;
class CircularProgressIndicator;
class PrinterStatusBanner;
class ProviderContainer;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class SaleReceiptPreviewCard;

// Opens the receipt sheet over the window of `context` after a sale (or for a stored
// sale) and completes when the sheet has been closed. `saleNumber` is the stored number. The
// sheet prints and shares through the print environment of `container`.
QFuture<void> showSaleReceiptSheet(QWidget* context, ProviderContainer& container,
                                   const ReceiptData& receipt, const QString& saleNumber);

// The preview's largest height for a window height: 0.42 of it, kept within 240 .. 400.
int receiptPreviewMaxHeight(int windowHeight);

// What the direct-print banner names: the address or name of the chosen printer.
QString receiptPrinterLabel(const PrinterSettings& settings, const QString& fallback);

// The modal sheet: success header, scrollable preview and the four actions, one at a time.
class SaleReceiptSheet : public QWidget {
public:
    enum class Action { directPrint, systemPrint, share };

    SaleReceiptSheet(QWidget* window, ProviderContainer& container, ReceiptData receipt,
                     QString saleNumber, PrinterSettings settings);
    ~SaleReceiptSheet() override;

    QFuture<void> closed() const { return closed_.future(); }
    void close();
    std::optional<Action> inProgress() const { return inProgress_; }
    std::optional<bool> lastPrintSucceeded() const { return lastPrintSucceeded_; }

    void directPrint();
    void systemPrint();
    void share();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void run(Action action, const std::function<QFuture<void>()>& work);
    void rebuild();
    void retranslate();
    void relayout();
    QWidget* buildHeader();
    QWidget* buildActions();

    ProviderContainer& container_;
    ReceiptData receipt_;
    QString saleNumber_;
    PrinterSettings settings_;
    QPointer<QWidget> window_;
    QFrame* panel_ = nullptr;
    QScrollArea* preview_ = nullptr;
    SaleReceiptPreviewCard* card_ = nullptr;
    QLabel* title_ = nullptr;
    PrinterStatusBanner* banner_ = nullptr;
    QWidget* bannerGap_ = nullptr;
    BusyButton* printButton_ = nullptr;
    BusyButton* devicePrintButton_ = nullptr;
    BusyButton* shareButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    std::optional<Action> inProgress_;
    std::optional<bool> lastPrintSucceeded_;
    mutable QPromise<void> closed_;
    bool finished_ = false;
    int dragStartY_ = -1;
};
