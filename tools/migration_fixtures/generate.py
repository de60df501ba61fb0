#!/usr/bin/env python3
"""Writes the SQL files of older database versions that the upgrade tests start from.

    python3 tools/migration_fixtures/generate.py <new database file> tests/data/migrations/fixtures

The new file is one that the app has just created (schema version 30). Each older version
is that schema with the columns, tables and triggers taken away that later versions
added, and money in major units before version 25, plus a few rows whose values the
tests check after the upgrade. Files below version 10 are not derived: their layout is
unknown, so a small file of plausible early tables stands for them.
"""
import re
import sqlite3
import sys
from pathlib import Path

# What each version added, newest first: (version, kind, table, column).
ADDITIONS = [
    (30, "column", "categories", "icon_name"),
    (29, "table", "restaurant_tables", None),
    (29, "column", "sales", "table_name"),
    (29, "column", "sales", "table_number"),
    (28, "column", "sales", "order_status"),
    (27, "column", "products", "tracks_stock"),
    (26, "column", "sale_items", "item_status"),
    (24, "table", "expenses", None),
    (23, "column", "sales", "paid_amount"),
    (23, "column", "sales", "balance_amount"),
    (23, "column", "sales", "payment_status"),
    (22, "column", "businesses", "allow_credit_sales"),
    (22, "table", "customers", None),
    (22, "column", "sales", "customer_id"),
    (22, "column", "sales", "sale_type"),
    (21, "table", "sync_tombstones", None),
    (20, "column", "businesses", "recovery_code_hash"),
    (20, "column", "businesses", "recovery_code_acknowledged_at"),
    (19, "column", "sync_states", "last_known_auth_epoch"),
    (18, "column", "products", "is_service"),
    (17, "column", "businesses", "discount_mode"),
    (17, "column", "businesses", "discount_value"),
    (16, "column", "businesses", "discount_enabled"),
    (15, "column", "businesses", "min_stock_quantity_alert"),
    (14, "table", "sync_states", None),
    (13, "triggers", None, None),
] + [(12, "column", t, "sync_status") for t in (
    "businesses", "business_devices", "payment_methods", "categories", "products",
    "staff_users", "sales", "sale_payment_splits", "sale_items", "stock_adjustments")] + [
    (11, "column", "businesses", "sync_enabled"),
    (11, "column", "businesses", "sync_code"),
]

MONEY = {
    "businesses": ["discount_value"],
    "products": ["price", "cost_price"],
    "sales": ["total_amount", "discount_amount", "service_charge_amount", "tax_amount",
              "final_amount", "paid_amount", "balance_amount"],
    "sale_payment_splits": ["amount"],
    "sale_items": ["price", "total"],
    "expenses": ["amount"],
}

# Rows in major units; money columns are scaled to minor units from version 25 on.
ROWS = [
    ("businesses", dict(id="b1", name="Corner Shop", currency="EUR", discount_enabled=1,
                        discount_mode="percent", discount_value=10.0, sync_enabled=1,
                        sync_code="K7QX2MZP9A", sync_status="synced", created_at=1000)),
    ("businesses", dict(id="b2", name="Second Shop", created_at=2000, sync_status="synced")),
    ("business_devices", dict(id="d1", business_id="b1", device_code="T1", created_at=1000,
                              sync_status="synced")),
    ("sync_states", dict(business_id="b1", last_pulled_cursor=42, last_known_auth_epoch=3)),
    ("payment_methods", dict(id="pm1", business_id="b1", name="Cash", sort_order=0,
                             sync_status="synced")),
    ("categories", dict(id="c1", business_id="b1", name="Drinks", icon_name="local_cafe",
                        created_at=1000, sync_status="synced")),
    ("products", dict(id="p1", business_id="b1", name="Water", price=0.1, cost_price=0.05,
                      stock_qty=8, category_id="c1", is_service=0, tracks_stock=1,
                      created_at=1000, updated_at=1000, sync_status="synced")),
    ("products", dict(id="p2", business_id="b1", name="Juice", price=19.99, cost_price=0,
                      stock_qty=3, created_at=1000, updated_at=1000, sync_status="synced")),
    ("customers", dict(id="cu1", business_id="b1", name="Walk-In Customer", is_walk_in=1,
                       created_at=1000, sync_status="synced")),
    ("restaurant_tables", dict(id="t1", business_id="b1", name="Table 1", table_number=1,
                               created_at=1000, sync_status="synced")),
    ("staff_users", dict(id="u1", business_id="b1", display_name="Ann", role="admin",
                         pin_salt="salt", pin_hash="hash", created_at=1000,
                         sync_status="synced")),
    ("sales", dict(id="s1", business_id="b1", total_amount=12.5, discount_amount=0,
                   service_charge_amount=0, tax_amount=0, final_amount=12.5,
                   payment_method="Cash", created_at=1500, user_id="u1", device_id="d1",
                   device_code="T1", device_sequence=1, sale_number="TM-T1-00001",
                   paid_amount=12.5, balance_amount=0, payment_status="paid",
                   sale_type="cash", order_status="closed", sync_status="synced")),
    ("sale_payment_splits", dict(id="sp1", sale_id="s1", method_name="Cash", amount=12.5,
                                 sync_status="synced")),
    ("sale_items", dict(id="si1", sale_id="s1", product_id="p1", quantity=125, price=0.1,
                        total=12.5, item_status="completed", sync_status="synced")),
    ("stock_adjustments", dict(id="sa1", business_id="b1", product_id="p1", quantity_delta=-125,
                               reason_code="pos_sale", created_at=1500, user_id="u1",
                               sync_status="synced")),
    ("expenses", dict(id="e1", business_id="b1", category="Rent", amount=3.3,
                      expense_date=1400, created_at=1400, updated_at=1400,
                      sync_status="synced")),
    ("sync_tombstones", dict(id="ts1", business_id="b1", target_table="categories",
                             target_row_id="c0", deleted_at=1714572189000,
                             sync_status="pending")),
]

EARLY = """-- A file from before version 10: its tables are dropped and made anew.
CREATE TABLE businesses (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE products (id TEXT NOT NULL PRIMARY KEY, business_id TEXT NOT NULL, name TEXT NOT NULL, price REAL NOT NULL);
CREATE TABLE sales (id TEXT NOT NULL PRIMARY KEY, business_id TEXT NOT NULL, total REAL NOT NULL);
INSERT INTO businesses VALUES ('b1', 'Corner Shop', 1000);
INSERT INTO products VALUES ('p1', 'b1', 'Water', 0.1);
INSERT INTO sales VALUES ('s1', 'b1', 12.5);
PRAGMA user_version = 9;
"""


def literal(value):
    if isinstance(value, str):
        return "'" + value.replace("'", "''") + "'"
    return repr(value)


def column_name(part):
    """The column a part of a table body declares; None for a table constraint."""
    m = re.match(r'"?(\w+)"?\s', part + " ")
    if not m or m.group(1) in ("PRIMARY", "UNIQUE"):
        return None
    return m.group(1)


def split_columns(body):
    """Splits a table body at the commas that are outside parentheses."""
    parts, depth, current = [], 0, ""
    for ch in body:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    parts.append(current.strip())
    return parts


def main():
    source, out = sqlite3.connect(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    tables = source.execute(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid").fetchall()
    triggers = source.execute(
        "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid").fetchall()
    for version in range(10, 30):
        gone = [a for a in ADDITIONS if a[0] > version]
        gone_tables = {a[2] for a in gone if a[1] == "table"}
        gone_columns = {(a[2], a[3]) for a in gone if a[1] == "column"}
        lines = [f"-- A file of schema version {version}, written by "
                 "tools/migration_fixtures/generate.py."]
        present = {}
        for name, sql in tables:
            if name in gone_tables:
                continue
            head, body = sql.split("(", 1)
            body = body.rstrip().rstrip(";").rstrip()[:-1]
            kept = []
            for part in split_columns(body):
                column = column_name(part)
                if (name, column) in gone_columns:
                    continue
                if version < 25 and column in MONEY.get(name, []):
                    part = part.replace(" INTEGER ", " REAL ").replace("DEFAULT 0", "DEFAULT 0.0")
                kept.append(part)
            present[name] = [column_name(p) for p in kept if column_name(p)]
            lines.append(head.replace("IF NOT EXISTS ", "") + "(" + ", ".join(kept) + ");")
        if not any(a[1] == "triggers" for a in gone):
            for table, sql in triggers:
                if table in present:
                    lines.append(sql + ";")
        for table, row in ROWS:
            if table not in present:
                continue
            cols = [c for c in row if c in present[table]]
            values = []
            for c in cols:
                v = row[c]
                if version >= 25 and c in MONEY.get(table, []):
                    v = int(round(v * 100))
                values.append(literal(v))
            lines.append(f"INSERT INTO {table} ({', '.join(cols)}) VALUES ({', '.join(values)});")
        lines.append(f"PRAGMA user_version = {version};")
        (out / f"v{version}.sql").write_text("\n".join(lines) + "\n")
    (out / "v9.sql").write_text(EARLY)


if __name__ == "__main__":
    main()
