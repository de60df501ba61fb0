"""The declaration of the local database's 14 tables: the one place the schema is written.

generate.py turns it into the C++ table declarations (TableInfo data), the row classes
and the change sets under app/core/database/schema/. Tables are listed in creation
order, columns in declared order.

col(sql, kind, ...):
  kind     text | integer | real | boolean | datetime | money
  null     True for a NULL column (default NOT NULL)
  default  the SQL default in its stored form (booleans True/False, money in minor units)
  ref      the REFERENCES clause, verbatim
  field    the member name when it is not the lowerCamelCase of the SQL name
  secret   masked as *** wherever a text form goes into an error or a log
"""

from dataclasses import dataclass, field as dc_field


@dataclass
class Column:
    sql: str
    kind: str
    null: bool = False
    default: object = None
    ref: str = ""
    field: str = ""
    secret: bool = False
    client_uuid: bool = False

    def __post_init__(self):
        if not self.field:
            head, *rest = self.sql.split("_")
            self.field = head + "".join(p[:1].upper() + p[1:] for p in rest)

    @property
    def required(self):
        return not self.null and self.default is None and not self.client_uuid


@dataclass
class Table:
    sql: str
    row: str
    companion: str
    columns: list
    primary_key: str = "id"
    constraints: list = dc_field(default_factory=list)
    copy_with: bool = False


def col(sql, kind, **kw):
    return Column(sql, kind, **kw)


def business_ref():
    return "REFERENCES businesses (id) ON DELETE CASCADE"


ID = lambda: col("id", "text", client_uuid=True)
BUSINESS_ID = lambda: col("business_id", "text", ref=business_ref())
SYNC_STATUS = lambda: col("sync_status", "text", default="pending")

TABLES = [
    Table("businesses", "BusinessesData", "BusinessesCompanion", copy_with=True, columns=[
        ID(),
        col("name", "text"),
        col("logo", "text", null=True),
        col("phone", "text", null=True),
        col("address", "text", null=True),
        col("currency", "text", default="USD"),
        col("block_sale_when_out_of_stock", "boolean", default=True),
        col("discount_enabled", "boolean", default=False),
        col("allow_credit_sales", "boolean", default=False),
        col("discount_mode", "text", default="seller"),
        col("discount_value", "money", default=0),
        col("tax_percent", "real", default=0.0),
        col("service_charge_percent", "real", default=0.0),
        col("min_stock_quantity_alert", "integer", default=10),
        col("sync_enabled", "boolean", default=False),
        col("sync_code", "text", default="000000", secret=True),
        col("recovery_code_hash", "text", null=True, secret=True),
        col("recovery_code_acknowledged_at", "datetime", null=True),
        SYNC_STATUS(),
        col("created_at", "datetime"),
    ]),
    Table("business_devices", "BusinessDevice", "BusinessDevicesCompanion",
          constraints=["UNIQUE(business_id, device_code)"], columns=[
        ID(),
        BUSINESS_ID(),
        col("device_code", "text"),
        col("created_at", "datetime"),
        SYNC_STATUS(),
    ]),
    Table("sync_states", "SyncState", "SyncStatesCompanion", primary_key="business_id", columns=[
        BUSINESS_ID(),
        col("last_pulled_cursor", "integer", default=0),
        col("last_pull_at", "datetime", null=True),
        col("last_push_at", "datetime", null=True),
        col("last_error", "text", null=True),
        col("last_known_auth_epoch", "integer", default=0),
    ]),
    Table("payment_methods", "PaymentMethod", "PaymentMethodsCompanion", columns=[
        ID(),
        BUSINESS_ID(),
        col("name", "text"),
        col("sort_order", "integer", default=0),
        col("deleted_at", "datetime", null=True),
        SYNC_STATUS(),
    ]),
    Table("categories", "Category", "CategoriesCompanion", copy_with=True, columns=[
        ID(),
        BUSINESS_ID(),
        col("name", "text"),
        col("icon_name", "text", default="restaurant"),
        col("created_at", "datetime"),
        SYNC_STATUS(),
    ]),
    Table("products", "Product", "ProductsCompanion", copy_with=True, columns=[
        ID(),
        BUSINESS_ID(),
        col("name", "text"),
        col("description", "text", null=True),
        col("price", "money"),
        col("cost_price", "money", default=0),
        col("stock_qty", "integer", default=0),
        col("sku", "text", null=True),
        col("barcode", "text", null=True),
        col("image", "text", null=True),
        col("category_id", "text", null=True, ref="REFERENCES categories (id) ON DELETE SET NULL"),
        col("is_available", "boolean", default=True),
        col("is_service", "boolean", default=False),
        col("tracks_stock", "boolean", default=True),
        col("created_at", "datetime"),
        col("updated_at", "datetime"),
        SYNC_STATUS(),
    ]),
    Table("customers", "Customer", "CustomersCompanion", copy_with=True, columns=[
        ID(),
        BUSINESS_ID(),
        col("name", "text"),
        col("phone", "text", null=True),
        col("email", "text", null=True),
        col("note", "text", null=True),
        col("is_walk_in", "boolean", default=False),
        col("created_at", "datetime"),
        SYNC_STATUS(),
    ]),
    Table("restaurant_tables", "RestaurantTable", "RestaurantTablesCompanion", copy_with=True,
          constraints=["UNIQUE(business_id, name)"], columns=[
        ID(),
        BUSINESS_ID(),
        col("name", "text"),
        col("table_number", "integer"),
        col("capacity", "integer", default=4),
        col("is_active", "boolean", default=True),
        col("created_at", "datetime"),
        SYNC_STATUS(),
    ]),
    Table("staff_users", "StaffUser", "StaffUsersCompanion", copy_with=True, columns=[
        ID(),
        BUSINESS_ID(),
        col("display_name", "text"),
        col("role", "text"),
        col("pin_salt", "text", secret=True),
        col("pin_hash", "text", secret=True),
        col("is_active", "boolean", default=True),
        col("created_at", "datetime"),
        SYNC_STATUS(),
    ]),
    Table("sales", "Sale", "SalesCompanion",
          constraints=["UNIQUE(business_id, device_id, device_sequence)",
                       "UNIQUE(business_id, sale_number)"], columns=[
        ID(),
        BUSINESS_ID(),
        col("total_amount", "money"),
        col("discount_amount", "money", default=0),
        col("service_charge_amount", "money", default=0),
        col("tax_amount", "money", default=0),
        col("final_amount", "money"),
        col("payment_method", "text"),
        col("created_at", "datetime"),
        col("user_id", "text", null=True, ref="REFERENCES staff_users (id) ON DELETE SET NULL"),
        col("device_id", "text", ref="REFERENCES business_devices (id) ON DELETE RESTRICT"),
        col("device_code", "text"),
        col("device_sequence", "integer"),
        col("sale_number", "text"),
        col("refunded_at", "datetime", null=True),
        col("customer_id", "text", null=True, ref="REFERENCES customers (id) ON DELETE SET NULL"),
        col("sale_type", "text", default="cash"),
        col("paid_amount", "money", default=0),
        col("balance_amount", "money", default=0),
        col("payment_status", "text", default="paid"),
        col("order_status", "text", default="closed"),
        col("table_name", "text", null=True, field="diningTableName"),
        col("table_number", "integer", null=True, field="diningTableNumber"),
        SYNC_STATUS(),
    ]),
    Table("sale_payment_splits", "SalePaymentSplit", "SalePaymentSplitsCompanion", columns=[
        ID(),
        col("sale_id", "text", ref="REFERENCES sales (id) ON DELETE CASCADE"),
        col("method_name", "text"),
        col("amount", "money"),
        SYNC_STATUS(),
    ]),
    Table("sale_items", "SaleItem", "SaleItemsCompanion", columns=[
        ID(),
        col("sale_id", "text", ref="REFERENCES sales (id) ON DELETE CASCADE"),
        col("product_id", "text", ref="REFERENCES products (id) ON DELETE RESTRICT"),
        col("quantity", "integer"),
        col("price", "money"),
        col("total", "money"),
        col("item_status", "text", default="completed"),
        SYNC_STATUS(),
    ]),
    Table("stock_adjustments", "StockAdjustment", "StockAdjustmentsCompanion", columns=[
        ID(),
        BUSINESS_ID(),
        col("product_id", "text", ref="REFERENCES products (id) ON DELETE RESTRICT"),
        col("quantity_delta", "integer"),
        col("reason_code", "text"),
        col("note", "text", null=True),
        col("created_at", "datetime"),
        col("user_id", "text", null=True, ref="REFERENCES staff_users (id) ON DELETE SET NULL"),
        SYNC_STATUS(),
    ]),
    Table("expenses", "Expense", "ExpensesCompanion", columns=[
        ID(),
        BUSINESS_ID(),
        col("category", "text"),
        col("amount", "money"),
        col("note", "text", null=True),
        col("expense_date", "datetime"),
        col("payment_method", "text", null=True),
        col("user_id", "text", null=True, ref="REFERENCES staff_users (id) ON DELETE SET NULL"),
        col("created_at", "datetime"),
        col("updated_at", "datetime"),
        col("deleted_at", "datetime", null=True),
        SYNC_STATUS(),
    ]),
]
