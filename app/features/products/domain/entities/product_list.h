#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "features/products/domain/entities/product_entity.h"

// The products of a business as the live list delivers them: read-only and shared. A copy
// shares every row, and a list made from another by edited() shares every block of rows the
// edit did not touch, so a sale that changes two products costs two rows and not the
// catalogue, on the database thread and in every listener alike.
class ProductList {
private:
    static constexpr size_t kBlockRows = 256;
    using Block = std::vector<ProductEntity>;
    struct Table {
        std::vector<std::shared_ptr<const Block>> blocks;
        size_t size = 0;
        // The table this one was edited from (alive while anyone can still compare with it)
        // and the positions the edit wrote.
        const Table* base = nullptr;
        std::vector<size_t> changed;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ProductEntity;
        using difference_type = std::ptrdiff_t;
        using pointer = const ProductEntity*;
        using reference = const ProductEntity&;

        const_iterator() = default;
        const_iterator(const ProductList* list, size_t at) : list_(list), at_(at) {}
        reference operator*() const { return (*list_)[at_]; }
        pointer operator->() const { return &(*list_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const ProductList* list_ = nullptr;
        size_t at_ = 0;
    };

    // Makes a list row by row, without a vector of them all in between.
    class Builder {
    public:
        void add(ProductEntity row);
        ProductList finish();

    private:
        std::shared_ptr<ProductList::Table> table_ = std::make_shared<ProductList::Table>();
        std::shared_ptr<ProductList::Block> open_;
    };

    ProductList();
    explicit ProductList(std::vector<ProductEntity> rows);

    size_t size() const { return table_->size; }
    bool empty() const { return table_->size == 0; }
    const ProductEntity& operator[](size_t at) const {
        return (*table_->blocks[at / kBlockRows])[at % kBlockRows];
    }
    const ProductEntity& front() const { return (*this)[0]; }
    const ProductEntity& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    std::vector<ProductEntity> toVector() const { return {begin(), end()}; }

    // A new list: each (position, row) of `replaced` put in place, then `added` at the end.
    ProductList edited(std::vector<std::pair<size_t, ProductEntity>> replaced,
                       std::vector<ProductEntity> added) const;
    // The positions edited() replaced or added when it made this list from `earlier`, in
    // the order given; none when this list was not made from `earlier` by one edit (a list
    // read afresh, or a listener that missed a delivery).
    std::optional<std::vector<size_t>> changedSince(const ProductList& earlier) const;

private:
    explicit ProductList(std::shared_ptr<const Table> table) : table_(std::move(table)) {}
    std::shared_ptr<const Table> table_;
};
