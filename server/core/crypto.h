#pragma once

#include <cstdint>
#include <string>

namespace vorlen::server::crypto {

void initialise(); // throws when libsodium cannot start

std::string randomHexToken();                    // 256 random bits as 64 hex digits
std::string newId();                             // a random UUID (version 4), 36 characters
std::string sixDigitCode();                      // "000000".."999999"
std::string hashToken(const std::string& token); // hex BLAKE2b-256

// Argon2id. Fast limits are only for test runs, where hashing cost does not matter.
void setFastPasswordHashing(bool fast);
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

// The server's clock: the system clock moved by an offset that only the test hooks change, so that
// tests of expiry and lock-outs never wait.
std::int64_t nowMs();
void advanceClock(std::int64_t ms);

} // namespace vorlen::server::crypto
