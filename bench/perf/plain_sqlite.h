#pragma once

// The benchmarks' floors: plain SQLite on the app's own file, set up as the app sets up its
// own connection (one thread, no connection mutex, a 32 MB page cache), running the app's
// own statements and reading every column as SQLite hands it (texts as bytes, numbers as
// integers), nothing made of them. A floor differs from the app by the app's own work alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/database/daos/sale_queries.h"
#include "core/database/db_session.h"
#include "core/database/sqlite/sqlite_connection.h"

inline sqlite3* openPlainSqlite(const QString& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_exec(raw, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    return raw;
}

// Steps a bound statement to its end, every column of every row read; the rows stepped.
inline size_t stepThrough(sqlite3_stmt* st) {
    size_t rows = 0;
    int64_t sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT) {
                sum += sqlite3_column_text(st, i)[0] + sqlite3_column_bytes(st, i);
            } else {
                sum += sqlite3_column_int64(st, i);
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

// One connection of plain SQLite that runs a statement of the app with its values, prepared
// once per statement text as the app's statement cache does.
class PlainSqlite {
public:
    explicit PlainSqlite(const QString& path) : raw_(openPlainSqlite(path)) {}
    ~PlainSqlite() {
        for (sqlite3_stmt* st : prepared_) sqlite3_finalize(st);
        sqlite3_close(raw_);
    }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;

    size_t run(const SqlStatementText& statement) {
        sqlite3_stmt* st = prepared(statement.sql);
        std::vector<QByteArray> texts;  // alive until the statement is stepped
        texts.reserve(statement.args.size());
        int place = 1;
        for (const SqliteValue& value : statement.args) {
            if (const int64_t* number = std::get_if<int64_t>(&value)) {
                sqlite3_bind_int64(st, place++, *number);
            } else if (const double* real = std::get_if<double>(&value)) {
                sqlite3_bind_double(st, place++, *real);
            } else if (const QString* text = std::get_if<QString>(&value)) {
                texts.push_back(text->toUtf8());
                sqlite3_bind_text(st, place++, texts.back().constData(), int(texts.back().size()),
                                  SQLITE_STATIC);
            } else {
                sqlite3_bind_null(st, place++);
            }
        }
        const size_t rows = stepThrough(st);
        sqlite3_reset(st);
        return rows;
    }
    // Statements with their values written in, as StatementCapture records them.
    size_t runAll(const QStringList& statements) {
        size_t rows = 0;
        for (const QString& sql : statements) rows += run({sql, {}});
        return rows;
    }

private:
    sqlite3_stmt* prepared(const QString& sql) {
        for (size_t i = 0; i < texts_.size(); ++i) {
            if (texts_[i] == sql) return prepared_[i];
        }
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw_, sql.toUtf8().constData(), -1, &st, nullptr);
        texts_.push_back(sql);
        prepared_.push_back(st);
        return st;
    }

    sqlite3* raw_ = nullptr;
    std::vector<QString> texts_;
    std::vector<sqlite3_stmt*> prepared_;
};

// The reads of the one-job sale detail, as the app runs them: the sale, its lines in storage
// order and its payments.
inline void readSaleDetail(PlainSqlite& plain, const QString& saleId) {
    plain.run({QStringLiteral("SELECT * FROM sales WHERE id = ?"), {saleId}});
    plain.run(
        {QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid"), {saleId}});
    plain.run(
        {QStringLiteral("SELECT * FROM sale_payment_splits WHERE sale_id = ? ORDER BY id ASC"),
         {saleId}});
}

// The statements a piece of the app's work runs on its connection, with their values
// written in (those a trigger runs are left out: they run with the statement that fired
// them), for a floor that runs the very same reads.
class StatementCapture {
public:
    void attach(DbSession& s) {
        sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_STMT, &StatementCapture::onTrace,
                         this);
    }
    static void detach(DbSession& s) {
        sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr);
    }
    const QStringList& statements() const { return statements_; }

private:
    static int onTrace(unsigned, void* self, void* statement, void* text) {
        if (text && QByteArray(static_cast<const char*>(text)).startsWith("--")) return 0;
        char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (expanded) {
            static_cast<StatementCapture*>(self)->statements_ << QString::fromUtf8(expanded);
            sqlite3_free(expanded);
        }
        return 0;
    }
    QStringList statements_;
};
