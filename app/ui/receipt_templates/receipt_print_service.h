#pragma once

#include <QList>
#include <QString>

class QPrinter;
class QWidget;
class ReceiptDocument;

struct InstalledPrinter {
    QString url;  // how the print service names the printer
    QString name;
    QString model;
    QString location;
    bool isDefault = false;
    bool isAvailable = true;
};

// Installed printers and the system print dialog (QtPrintSupport); tests use a fake.
// Raises ServiceMissingError or PlatformServiceError when the service cannot serve.
class ReceiptPrintService {
public:
    virtual ~ReceiptPrintService() = default;
    virtual bool canListPrinters() = 0;
    virtual QList<InstalledPrinter> listPrinters() = 0;
    // One job on that printer with the printer's own page settings; false when it refused the
    // job.
    virtual bool printDirect(const InstalledPrinter& printer, const QString& jobName,
                             const ReceiptDocument& document) = 0;
    // The system dialog; whether the user printed or cancelled is not reported.
    virtual void printWithDialog(QWidget* parent, const QString& jobName,
                                 const ReceiptDocument& document) = 0;
};

class QtReceiptPrintService : public ReceiptPrintService {
public:
    bool canListPrinters() override;
    QList<InstalledPrinter> listPrinters() override;
    bool printDirect(const InstalledPrinter& printer, const QString& jobName,
                     const ReceiptDocument& document) override;
    void printWithDialog(QWidget* parent, const QString& jobName,
                         const ReceiptDocument& document) override;
};

// Paints the receipt on the printer's own paper: from the top of its printable area, scaled
// down to its width when wider, over as many pages as its length needs. False when the printer
// refused it.
bool paintReceiptWithPrinterSettings(QPrinter& printer, const ReceiptDocument& document);
