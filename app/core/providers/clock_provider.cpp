/*
 * Supplies the system clock as the shared default time source.
 */
#include "core/providers/clock_provider.h"

const Provider<std::shared_ptr<Clock>> clockProvider(QStringLiteral("clockProvider"),
                                                     [](Ref&) { return Clock::system(); });
