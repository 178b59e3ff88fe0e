#pragma once
// An associative container that iterates its members in the order their keys were first inserted.
//
// The members live in a doubly linked list in insertion order (iteration, stable addresses); a hash index from
// key to list node makes look-up, insertion and erasure constant time on average. Assigning to an existing member
// keeps its place; an erased key inserted again comes last. A copy builds its own list and index; moving or
// swapping hands both over, so a map may change address.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

template <class Key, class T, class Allocator = std::allocator<std::pair<const Key, T>>>
class fifo_map {
    using Entries = std::list<std::pair<const Key, T>, Allocator>;

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<const Key, T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using allocator_type = Allocator;
    // Keys are only ever tested for equality; the JSON library reads this to pick its look-up overloads.
    using key_compare = std::equal_to<Key>;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = typename Entries::iterator;
    using const_iterator = typename Entries::const_iterator;
    using reverse_iterator = typename Entries::reverse_iterator;
    using const_reverse_iterator = typename Entries::const_reverse_iterator;

    fifo_map() = default;

    fifo_map(const fifo_map& other) { insert(other.begin(), other.end()); }

    fifo_map(fifo_map&& other) noexcept { swap(other); }

    template <class InputIt>
    fifo_map(InputIt first, InputIt last) {
        insert(first, last);
    }

    fifo_map(std::initializer_list<value_type> values) { insert(values.begin(), values.end()); }

    fifo_map& operator=(fifo_map other) noexcept {
        swap(other);
        return *this;
    }

    ~fifo_map() = default;

    void swap(fifo_map& other) noexcept {
        // std::list keeps its nodes on swap, so the index entries stay valid in their new owner.
        m_entries.swap(other.m_entries);
        m_index.swap(other.m_index);
    }

    iterator begin() noexcept { return m_entries.begin(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator cbegin() const noexcept { return m_entries.cbegin(); }
    iterator end() noexcept { return m_entries.end(); }
    const_iterator end() const noexcept { return m_entries.end(); }
    const_iterator cend() const noexcept { return m_entries.cend(); }
    reverse_iterator rbegin() noexcept { return m_entries.rbegin(); }
    const_reverse_iterator rbegin() const noexcept { return m_entries.rbegin(); }
    reverse_iterator rend() noexcept { return m_entries.rend(); }
    const_reverse_iterator rend() const noexcept { return m_entries.rend(); }

    bool empty() const noexcept { return m_entries.empty(); }
    size_type size() const noexcept { return m_entries.size(); }
    size_type max_size() const noexcept { return m_entries.max_size(); }

    T& operator[](const Key& key) { return emplace(key).first->second; }

    T& at(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            throw std::out_of_range("fifo_map::at: no such key");
        }
        return found->second->second;
    }
    const T& at(const Key& key) const { return const_cast<fifo_map*>(this)->at(key); }

    iterator find(const Key& key) {
        const auto found = m_index.find(key);
        return found == m_index.end() ? m_entries.end() : found->second;
    }
    const_iterator find(const Key& key) const { return const_cast<fifo_map*>(this)->find(key); }
    size_type count(const Key& key) const { return m_index.count(key); }
    bool contains(const Key& key) const { return count(key) != 0; }

    // A new key comes last; an existing key keeps its value and its place.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        const auto found = m_index.find(key);
        if (found != m_index.end()) {
            return {found->second, false};
        }
        m_entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                               std::forward_as_tuple(std::forward<Args>(args)...));
        const iterator added = std::prev(m_entries.end());
        try {
            m_index.emplace(added->first, added);
        } catch (...) {
            m_entries.pop_back();
            throw;
        }
        return {added, true};
    }

    std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }

    template <class InputIt>
    void insert(InputIt first, InputIt last) {
        for (; first != last; ++first) {
            emplace(first->first, first->second);
        }
    }

    size_type erase(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            return 0;
        }
        const iterator entry = found->second;
        m_index.erase(found);
        m_entries.erase(entry);
        return 1;
    }

    iterator erase(const_iterator position) {
        m_index.erase(position->first);
        return m_entries.erase(position);
    }

    iterator erase(iterator position) { return erase(const_iterator(position)); }

    iterator erase(const_iterator first, const_iterator last) {
        while (first != last) {
            first = erase(first);
        }
        return m_entries.erase(last, last);
    }

    void clear() noexcept {
        m_index.clear();
        m_entries.clear();
    }

    // Equal when the members are equal in the same order.
    friend bool operator==(const fifo_map& lhs, const fifo_map& rhs) {
        return lhs.size() == rhs.size() && std::equal(lhs.begin(), lhs.end(), rhs.begin());
    }
    friend bool operator!=(const fifo_map& lhs, const fifo_map& rhs) { return !(lhs == rhs); }
    friend bool operator<(const fifo_map& lhs, const fifo_map& rhs) {
        return std::lexicographical_compare(lhs.begin(), lhs.end(), rhs.begin(), rhs.end());
    }

private:
    Entries m_entries;
    // Text keys are indexed by views of the key inside their list node, which never moves: no second copy.
    using IndexKey = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;
    std::unordered_map<IndexKey, iterator> m_index;
};
