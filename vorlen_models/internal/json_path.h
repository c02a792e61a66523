#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

namespace vorlen {

// The key path of a value inside a whole document ("transcript.segments[12].endMs"). Nodes live
// on the stack and point at their parent, so reading builds the text only when it fails.
class JsonPath
{
public:
    explicit JsonPath(const QString& root) : m_root(&root) {}
    JsonPath(const JsonPath& parent, std::string_view key) : m_parent(&parent), m_key(key) {}
    JsonPath(const JsonPath& parent, std::size_t index) : m_parent(&parent), m_index(index), m_isIndex(true)
    {}

    JsonPath(const JsonPath&) = delete;
    JsonPath& operator=(const JsonPath&) = delete;

    QString text() const;

private:
    const JsonPath* m_parent = nullptr;
    const QString* m_root = nullptr;
    std::string_view m_key;
    std::size_t m_index = 0;
    bool m_isIndex = false;
};

} // namespace vorlen
