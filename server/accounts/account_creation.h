#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vorlen::server {

class Database;
class Outbox;

struct NewAccount
{
    std::string email;
    std::string name;
    std::optional<std::string> password; // none for Google-only accounts
    bool verified = false;
    std::string role = "owner";
    std::optional<std::string> parentUserId;
    std::optional<std::string> googleSub;
};

// Trimmed address with one "@" and something on both sides; 400 otherwise.
std::string validatedEmail(const std::string& raw);
void validatePassword(const std::string& password); // at least 8 characters, at most 1024 bytes

// Inserts the account (409 EMAIL_TAKEN when the address is in use) and returns its id. `precondition`
// runs in the same transaction as the insert, so what it checks still holds when the row lands;
// whatever it throws leaves nothing inserted.
std::string createAccount(Database& db, const NewAccount& account,
                          const std::function<void(Database&)>& precondition = {});

// Stores a fresh code (replacing any earlier one, but keeping its count of wrong tries unless it had
// expired) and mails it through the outbox.
void sendVerificationCode(Database& db, Outbox& outbox, const std::string& userId, const std::string& email);

} // namespace vorlen::server
