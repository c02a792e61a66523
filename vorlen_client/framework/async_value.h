#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace vorlen {

// The state of an asynchronous value. While a stale entry refetches, `status` is loading and
// `value` still holds the previous value, so screens can keep showing it.
template <typename T> struct AsyncValue
{
    enum class Status { loading, data, error };

    Status status = Status::loading;
    std::optional<T> value;
    QString errorText;        // the failure's text, for display
    std::exception_ptr error; // the failure itself, for callers that tell kinds apart

    bool isLoading() const { return status == Status::loading; }
    bool hasError() const { return status == Status::error; }
    bool hasValue() const { return value.has_value(); }
    // Loading with a previous value to show.
    bool isRefreshing() const { return isLoading() && hasValue(); }
};

} // namespace vorlen
