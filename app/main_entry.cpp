#include "main_entry.h"

#include <QLabel>

int tallymarAppMain(TallymarHost* host, int, const char* const*) {
    if (host == nullptr) return 1;
    auto* placeholder = new QLabel(QStringLiteral("Tallymar"));
    placeholder->setAlignment(Qt::AlignCenter);
    host->attachChildContent(placeholder);
    return 0;
}
