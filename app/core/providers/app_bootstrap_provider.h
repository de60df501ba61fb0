#pragma once

#include <variant>

#include "core/state/future_provider.h"

// The database bootstrap the start gate waits for: the first statement opens (creates or
// upgrades) the file while stored image paths are made relative, then the start-up seed
// gives every business without staff an administrator. Breadcrumbs "Database bootstrap
// started", "Asset path migration completed", "Database bootstrap completed"; a failure
// is recorded as "Database bootstrap failed" and becomes the provider's error. Before it
// completes, a write proves the file can be written: a read-only file or folder fails the
// start, not the first sale.
// Kept alive; it watches databaseProvider, so a new database runs it again, and so does
// an invalidation (the start gate's Retry, the device wipe). The value carries nothing.
using AppBootstrapProvider = FutureProvider<std::monostate>;
extern const AppBootstrapProvider appBootstrapProvider;

// The provider's body.
QFuture<std::monostate> appBootstrap(Ref& ref);
