/*
 * Defines the app-wide provider of the selected business id, whose behaviour is in its notifier.
 */
#include "core/providers/selected_business_provider.h"

const SelectedBusinessIdProvider selectedBusinessIdProvider(
    QStringLiteral("selectedBusinessIdProvider"));
