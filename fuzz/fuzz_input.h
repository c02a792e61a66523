#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vorlen::fuzz {

// Takes typed values off the front of a fuzz input; once it is used up every value is zero or
// empty, so a target never needs to check lengths itself.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t remaining() const { return m_size; }

    template <typename T> T take()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), m_size);
        if (n > 0)
            std::memcpy(&value, m_data, n);
        advance(n);
        return value;
    }

    // A value in [low, high].
    std::uint64_t inRange(std::uint64_t low, std::uint64_t high)
    {
        const auto raw = take<std::uint32_t>();
        return low + raw % (high - low + 1);
    }

    bool flag() { return (take<std::uint8_t>() & 1) != 0; }

    std::string bytes(std::size_t count)
    {
        count = std::min(count, m_size);
        std::string out(reinterpret_cast<const char*>(m_data), count);
        advance(count);
        return out;
    }

    std::string rest() { return bytes(m_size); }

private:
    void advance(std::size_t n)
    {
        m_data += n;
        m_size -= n;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
};

// A broken property: ends the run so that libFuzzer (or the corpus replay) reports the input.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::abort();
}

inline void require(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

} // namespace vorlen::fuzz
