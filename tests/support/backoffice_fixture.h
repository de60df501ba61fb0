#pragma once

// Database fixtures for the repository and bookkeeping tests: a real database file in a
// temporary folder, shared the way the repository providers share it.
#include "support/database_fixture.h"
#include "support/future_waits.h"
#include "support/print_qstring.h"
#include "support/stream_recorder.h"
