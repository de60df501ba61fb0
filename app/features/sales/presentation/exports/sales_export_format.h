#pragma once

// The two entries of the sales, transactions and tax report export menus, PDF first.
enum class SalesExportFormat { pdf, csv };
