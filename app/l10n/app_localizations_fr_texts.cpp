#include "l10n/text_table.h"

// This language's texts have not landed yet: an empty table.
extern const TextTable kTextsFr;
const TextTable kTextsFr{nullptr, 0};
