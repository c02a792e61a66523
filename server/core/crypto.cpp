/*
 * Wraps libsodium for random ids, codes, token hashes and password hashes, and supplies the
 * server's adjustable clock. initialise() must succeed before the libsodium functions are used.
 * The fast-hashing switch and the clock offset are process-wide atomics, so a change reaches all
 * threads without a lock.
 */
#include "server/core/crypto.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sodium.h>
#include <stdexcept>

namespace vorlen::server::crypto {

namespace {

std::atomic<bool> g_fastHashing{false};
std::atomic<std::int64_t> g_clockOffsetMs{0};

std::string toHex(const unsigned char* data, size_t size)
{
    // One extra character for the terminating zero that sodium_bin2hex writes: 16 bytes need 33,
    // and pop_back() leaves 32.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

} // namespace

void initialise()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string randomHexToken()
{
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return toHex(bytes.data(), bytes.size());
}

std::string newId()
{
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // Sets the UUID version and variant bits and keeps the rest random: 0xAB becomes 0x4B here,
    // and 0xFF becomes 0xBF on the next line.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    const std::string hex = toHex(b.data(), b.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

std::string sixDigitCode()
{
    char buffer[8];
    // randombytes_uniform has no modulo bias; 42 becomes "000042".
    std::snprintf(buffer, sizeof buffer, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
    return buffer;
}

std::string hashToken(const std::string& token)
{
    std::array<unsigned char, crypto_generichash_BYTES> out{};
    // No key and no salt, so equal tokens give equal hashes and a stored hash can be found by
    // lookup.
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return toHex(out.data(), out.size());
}

void setFastPasswordHashing(bool fast)
{
    g_fastHashing = fast;
}

std::string hashPassword(const std::string& password)
{
    const bool fast = g_fastHashing;
    const unsigned long long ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Out of memory while hashing a password");
    // The text includes salt and limits, so verifyPassword() works whichever limits were used.
    return std::string(out.data());
}

bool verifyPassword(const std::string& hash, const std::string& password)
{
    // A NULL password_hash read through SqlRow::text() arrives empty and must match no password.
    if (hash.empty())
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + g_clockOffsetMs;
}

void advanceClock(std::int64_t ms)
{
    // Steps add up: 1000 and then 500 puts the clock 1500 ms ahead.
    g_clockOffsetMs += ms;
}

} // namespace vorlen::server::crypto
