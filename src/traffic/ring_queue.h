// A double-ended queue over one heap block used as a ring: the queue of a
// live aircraft's samples and the traffic manager's FIFO of the ids of new
// live aircraft.
//
// The traffic tick drops samples at the front and appends them at the back
// all the time; std::deque allocates a block for every few samples it
// appends and frees one for every few it drops, so the tick allocated in
// its steady state. This queue keeps its block through pops, clear and
// shrinking and grows it (doubling, from 16) only when it holds more than
// ever before. Its move steals the block and cannot throw, so a vector of
// records holding one moves them when it grows instead of copying them.
//
// It offers the part of std::deque's interface the traffic manager uses:
// both ends, indexing, random-access iterators, insertion and erasure
// anywhere, resize and assign. Unlike std::deque, an append or insertion
// that grows the block invalidates references to the elements (they move
// to the new block); pops at either end keep the references to the other
// elements valid, as std::deque does.
//
// Threads: none of its own; the owner's rules hold.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

template <typename T>
class RingQueue {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
                  "elements are moved between slots and blocks without a way back");

    template <typename Queue, typename Value>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(Queue* queue, std::size_t index) : m_queue(queue), m_index(index) {}
        // iterator -> const_iterator.
        template <typename OtherQueue, typename OtherValue,
                  typename = std::enable_if_t<std::is_const_v<Value> && !std::is_const_v<OtherValue>>>
        Iterator(const Iterator<OtherQueue, OtherValue>& other) // NOLINT: implicit like the standard's
            : m_queue(other.m_queue), m_index(other.m_index) {}

        reference operator*() const { return (*m_queue)[m_index]; }
        pointer operator->() const { return &(*m_queue)[m_index]; }
        reference operator[](difference_type n) const { return (*m_queue)[offset(n)]; }

        Iterator& operator++() {
            ++m_index;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_index;
            return before;
        }
        Iterator& operator--() {
            --m_index;
            return *this;
        }
        Iterator operator--(int) {
            Iterator before = *this;
            --m_index;
            return before;
        }
        Iterator& operator+=(difference_type n) {
            m_index = offset(n);
            return *this;
        }
        Iterator& operator-=(difference_type n) {
            m_index = offset(-n);
            return *this;
        }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_index <=> b.m_index; }

        std::size_t index() const { return m_index; }

    private:
        template <typename, typename>
        friend class Iterator;

        std::size_t offset(difference_type n) const {
            return static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
        }

        Queue* m_queue = nullptr;
        std::size_t m_index = 0; // position from the front
    };

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = Iterator<RingQueue, T>;
    using const_iterator = Iterator<const RingQueue, const T>;

    // The first block holds this many; each growth doubles it.
    static constexpr std::size_t kFirstCapacity = 16;

    RingQueue() noexcept = default;
    RingQueue(const RingQueue& other) {
        reserve(other.m_size);
        for (const T& value : other)
            constructBack(value);
    }
    RingQueue(std::initializer_list<T> values) {
        reserve(values.size());
        for (const T& value : values)
            constructBack(value);
    }
    RingQueue(RingQueue&& other) noexcept
        : m_slots(std::exchange(other.m_slots, nullptr)), m_capacity(std::exchange(other.m_capacity, 0)),
          m_head(std::exchange(other.m_head, 0)), m_size(std::exchange(other.m_size, 0)) {}
    RingQueue& operator=(const RingQueue& other) {
        if (this != &other) {
            clear();
            reserve(other.m_size);
            for (const T& value : other)
                constructBack(value);
        }
        return *this;
    }
    RingQueue& operator=(RingQueue&& other) noexcept {
        if (this != &other) {
            release();
            m_slots = std::exchange(other.m_slots, nullptr);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_head = std::exchange(other.m_head, 0);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~RingQueue() { release(); }

    friend bool operator==(const RingQueue& a, const RingQueue& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    std::size_t capacity() const noexcept { return m_capacity; }

    T& operator[](std::size_t i) noexcept { return m_slots[slotOf(i)]; }
    const T& operator[](std::size_t i) const noexcept { return m_slots[slotOf(i)]; }
    T& front() noexcept { return m_slots[m_head]; }
    const T& front() const noexcept { return m_slots[m_head]; }
    T& back() noexcept { return (*this)[m_size - 1]; }
    const T& back() const noexcept { return (*this)[m_size - 1]; }

    iterator begin() noexcept { return iterator(this, 0); }
    iterator end() noexcept { return iterator(this, m_size); }
    const_iterator begin() const noexcept { return const_iterator(this, 0); }
    const_iterator end() const noexcept { return const_iterator(this, m_size); }

    // Room for n elements without another allocation (growing only).
    void reserve(std::size_t n) {
        if (n <= m_capacity)
            return;
        std::size_t capacity = std::max(m_capacity, kFirstCapacity);
        while (capacity < n)
            capacity *= 2;
        moveTo(capacity);
    }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (m_size == m_capacity) {
            // The value may be one of ours, which the growth moves away.
            T value(std::forward<Args>(args)...);
            grow();
            return constructBack(std::move(value));
        }
        return constructBack(std::forward<Args>(args)...);
    }
    void push_front(const T& value) { emplace_front(value); }
    void push_front(T&& value) { emplace_front(std::move(value)); }
    template <typename... Args>
    T& emplace_front(Args&&... args) {
        if (m_size == m_capacity) {
            T value(std::forward<Args>(args)...);
            grow();
            return constructFront(std::move(value));
        }
        return constructFront(std::forward<Args>(args)...);
    }

    void pop_front() noexcept {
        std::destroy_at(&m_slots[m_head]);
        m_head = (m_head + 1) & (m_capacity - 1);
        --m_size;
    }
    void pop_back() noexcept {
        std::destroy_at(&back());
        --m_size;
    }
    // Keeps the block.
    void clear() noexcept {
        while (m_size > 0)
            pop_back();
        m_head = 0;
    }

    // Shortens from the back, or appends default elements.
    void resize(std::size_t n) {
        while (m_size > n)
            pop_back();
        reserve(n);
        while (m_size < n)
            constructBack();
    }
    void assign(std::size_t n, const T& value) {
        const T copy(value); // the value may be one of ours
        clear();
        reserve(n);
        while (m_size < n)
            constructBack(copy);
    }

    // Inserts before pos; the side nearer to pos moves by one.
    iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
    iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
    template <typename... Args>
    iterator emplace(const_iterator pos, Args&&... args) {
        const std::size_t at = pos.index();
        if (at == 0) {
            emplace_front(std::forward<Args>(args)...);
            return begin();
        }
        if (at == m_size) {
            emplace_back(std::forward<Args>(args)...);
            return end() - 1;
        }
        T value(std::forward<Args>(args)...);
        const auto gap = static_cast<difference_type>(at);
        if (at < m_size / 2) {
            // The front element doubles, the ones up to pos move one forward.
            emplace_front(std::move(front()));
            std::move(begin() + 2, begin() + gap + 1, begin() + 1);
        } else {
            emplace_back(std::move(back()));
            std::move_backward(begin() + gap, end() - 2, end() - 1);
        }
        (*this)[at] = std::move(value);
        return begin() + gap;
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    // The side nearer to the gap closes it.
    iterator erase(const_iterator first, const_iterator last) {
        const std::size_t from = first.index();
        const std::size_t count = last.index() - from;
        if (count == 0)
            return begin() + static_cast<difference_type>(from);
        const std::size_t after = m_size - from - count;
        if (from < after) {
            std::move_backward(begin(), begin() + static_cast<difference_type>(from),
                               begin() + static_cast<difference_type>(from + count));
            for (std::size_t i = 0; i < count; ++i)
                pop_front();
        } else {
            std::move(begin() + static_cast<difference_type>(from + count), end(),
                      begin() + static_cast<difference_type>(from));
            for (std::size_t i = 0; i < count; ++i)
                pop_back();
        }
        return begin() + static_cast<difference_type>(from);
    }

private:
    std::size_t slotOf(std::size_t i) const noexcept { return (m_head + i) & (m_capacity - 1); }

    template <typename... Args>
    T& constructBack(Args&&... args) {
        T* slot = std::construct_at(&m_slots[slotOf(m_size)], std::forward<Args>(args)...);
        ++m_size;
        return *slot;
    }
    template <typename... Args>
    T& constructFront(Args&&... args) {
        const std::size_t head = (m_head + m_capacity - 1) & (m_capacity - 1);
        T* slot = std::construct_at(&m_slots[head], std::forward<Args>(args)...);
        m_head = head;
        ++m_size;
        return *slot;
    }

    void grow() { moveTo(m_capacity == 0 ? kFirstCapacity : m_capacity * 2); }

    // The elements move to a new block of the capacity (a power of two), the
    // front into its first slot.
    void moveTo(std::size_t capacity) {
        std::allocator<T> allocator;
        T* slots = allocator.allocate(capacity);
        for (std::size_t i = 0; i < m_size; ++i) {
            T& from = (*this)[i];
            std::construct_at(&slots[i], std::move(from));
            std::destroy_at(&from);
        }
        if (m_slots)
            allocator.deallocate(m_slots, m_capacity);
        m_slots = slots;
        m_capacity = capacity;
        m_head = 0;
    }

    void release() noexcept {
        if (!m_slots)
            return;
        clear();
        std::allocator<T>().deallocate(m_slots, m_capacity);
        m_slots = nullptr;
        m_capacity = 0;
    }

    T* m_slots = nullptr;
    std::size_t m_capacity = 0; // 0 or a power of two
    std::size_t m_head = 0;     // slot of the front element
    std::size_t m_size = 0;
};
