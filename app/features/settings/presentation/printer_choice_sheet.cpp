#include "features/settings/presentation/printer_choice_sheet.h"

#include <QListWidget>
#include <QVBoxLayout>

PrinterChoiceSheet::PrinterChoiceSheet(QWidget* parent, const QList<Entry>& entries,
                                       std::function<void(int)> chosen)
    : QDialog(parent) {
    setObjectName(QStringLiteral("printerPickerSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* handle = new QFrame(this);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: #9E9E9E; border-radius: 2px;"));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("printerPickerList"));
    for (const Entry& e : entries) {
        auto* item = new QListWidgetItem(
            (e.highlighted ? QStringLiteral("🖶 ✓ ") : QStringLiteral("🖶 ")) + e.title +
                (e.subtitle.isEmpty() ? QString() : "\n" + e.subtitle),
            list_);
        if (!e.enabled) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    v->addWidget(list_);
    auto picked = std::make_shared<int>(-1);
    connect(list_, &QListWidget::itemClicked, this, [this, picked](QListWidgetItem* item) {
        if (!(item->flags() & Qt::ItemIsEnabled)) return;
        *picked = list_->row(item);
        accept();
    });
    connect(this, &QDialog::finished, this, [picked, chosen](int) { chosen(*picked); });
}
