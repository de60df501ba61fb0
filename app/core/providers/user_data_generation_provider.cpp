/*
 * Defines the app-wide provider of the user data generation counter.
 */
#include "core/providers/user_data_generation_provider.h"

const NotifierProvider<UserDataGeneration> userDataGenerationProvider(
    QStringLiteral("userDataGenerationProvider"));
