/*
 * Expands the key list into an array of names and compares a language table with it, entry by
 * entry, in constant expressions.
 */
#pragma once

#include "vorlen_client/l10n/l10n_keys.h"
#include "vorlen_client/l10n/l10n_map.h"

#include <cstddef>

// Lets each language table prove at compile time that it holds exactly the catalog's keys, in order.
namespace vorlen::l10n_detail {

#define VORLEN_L10N_KEY_NAME(key) #key,
#define VORLEN_L10N_RENAMED_KEY_NAME(key, accessor) #key,
inline constexpr const char* kCatalogKeys[] = {
    VORLEN_L10N_KEYS(VORLEN_L10N_KEY_NAME, VORLEN_L10N_RENAMED_KEY_NAME, VORLEN_L10N_KEY_NAME)};
#undef VORLEN_L10N_KEY_NAME
#undef VORLEN_L10N_RENAMED_KEY_NAME

inline constexpr std::size_t kCatalogKeyCount = std::size(kCatalogKeys);

constexpr bool sameText(const char* a, const char* b)
{
    // Stops at the first difference or at the end of both: "ab" and "abc" stop at the terminator
    // against 'c', so they differ.
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <std::size_t N> constexpr bool followsCatalogOrder(const L10nEntry (&table)[N])
{
    // Checked first, so that i stays within kCatalogKeys below.
    if (N != kCatalogKeyCount) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (!sameText(table[i].key, kCatalogKeys[i]) || table[i].text[0] == '\0') {
            return false;
        }
    }
    return true;
}

} // namespace vorlen::l10n_detail
