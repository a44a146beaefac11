#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A growing array kept in blocks of a fixed number of elements. Unlike std::vector it never
// moves what it holds when it grows: appending the 131,073rd row must not copy 131,072 rows and
// fault in twice their memory at once on the thread that paints the window. Elements keep their
// addresses until clear().
template <typename T, std::size_t BlockSize = 4096> class BlockVector {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T& operator[](std::size_t i) { return m_blocks[i / BlockSize][i % BlockSize]; }
    const T& operator[](std::size_t i) const { return m_blocks[i / BlockSize][i % BlockSize]; }
    T& back() { return (*this)[m_size - 1]; }
    const T& back() const { return (*this)[m_size - 1]; }

    void push_back(T&& value) {
        if (m_size == m_blocks.size() * BlockSize)
            m_blocks.push_back(std::make_unique<T[]>(BlockSize));
        (*this)[m_size] = std::move(value);
        ++m_size;
    }

    // Drops every element and gives their memory back.
    void clear() {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};
