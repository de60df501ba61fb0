#include "core/providers/user_data_generation_provider.h"

const Provider<int> userDataGenerationProvider(QStringLiteral("userDataGenerationProvider"),
                                               [](Ref&) { return 0; });
