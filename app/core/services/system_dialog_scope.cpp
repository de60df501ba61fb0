/*
 * Counts live SystemDialogScope objects, so ending an inner scope leaves the outer one in force.
 */
#include "core/services/system_dialog_scope.h"

namespace {
int systemDialogDepth = 0;
}  // namespace

SystemDialogScope::SystemDialogScope() { ++systemDialogDepth; }
SystemDialogScope::~SystemDialogScope() { --systemDialogDepth; }

bool insideSystemDialogScope() { return systemDialogDepth > 0; }
