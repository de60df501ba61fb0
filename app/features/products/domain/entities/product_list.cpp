/*
 * Keeps products in blocks of limited size behind a shared table that is not written once a list
 * holds it. Builder fills the blocks in order. A list made by edited shares the blocks it leaves
 * alone with its source, and changedSince reads the positions that edit recorded.
 */
#include "features/products/domain/entities/product_list.h"

ProductList::ProductList() : table_(std::make_shared<const Table>()) {}

ProductList::ProductList(std::vector<ProductEntity> rows) {
    Builder builder;
    for (ProductEntity& row : rows) builder.add(std::move(row));
    *this = builder.finish();
}

void ProductList::Builder::add(ProductEntity row) {
    // Each block is filled before the next opens, which edited relies on to find row i in block i
    // / kBlockRows.
    if (!open_ || open_->size() == kBlockRows) {
        open_ = std::make_shared<Block>();
        open_->reserve(kBlockRows);
        table_->blocks.push_back(open_);
    }
    open_->push_back(std::move(row));
    ++table_->size;
}

ProductList ProductList::Builder::finish() {
    ProductList made(std::shared_ptr<const Table>(std::move(table_)));
    table_ = std::make_shared<Table>();
    // `open_` still points at the finished list's last block; without this reset the next add
    // would write into it.
    open_.reset();
    return made;
}

ProductList ProductList::edited(std::vector<std::pair<size_t, ProductEntity>> replaced,
                                std::vector<ProductEntity> added) const {
    auto table = std::make_shared<Table>(*table_);
    table->base = table_.get();
    // The copied table brought along the positions of the edit before.
    table->changed.clear();
    // A block is copied once, on its first write; blocks already copied are this edit's own.
    std::vector<std::shared_ptr<Block>> own(table->blocks.size());
    const auto writable = [&](size_t block) -> Block& {
        if (block >= own.size()) own.resize(block + 1);
        if (!own[block]) {
            own[block] = block < table->blocks.size()
                             ? std::make_shared<Block>(*table->blocks[block])
                             : std::make_shared<Block>();
            if (block < table->blocks.size()) {
                table->blocks[block] = own[block];
            } else {
                table->blocks.push_back(own[block]);
            }
        }
        return *own[block];
    };
    // Positions must lie below the list's size. When one comes twice, the later row wins and the
    // position is recorded twice.
    for (auto& [at, row] : replaced) {
        writable(at / kBlockRows)[at % kBlockRows] = std::move(row);
        table->changed.push_back(at);
    }
    for (ProductEntity& row : added) {
        const size_t at = table->size++;
        Block& block = writable(at / kBlockRows);
        block.push_back(std::move(row));
        table->changed.push_back(at);
    }
    return ProductList(std::shared_ptr<const Table>(std::move(table)));
}

std::optional<std::vector<size_t>> ProductList::changedSince(const ProductList& earlier) const {
    // `changed` covers a single edit, so a list two edits on gives none against the first.
    if (table_->base != earlier.table_.get()) return std::nullopt;
    return table_->changed;
}
