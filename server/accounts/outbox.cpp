/*
 * Keeps outgoing messages as text files in one folder and reads them back as JSON. A file holds
 * three header lines, an empty line and the body; send() writes this form and list() parses it, so
 * the two have to change together. The order of messages lives in the file names alone. One mutex
 * covers both the name counters and the file work, so list() does not meet a message that send()
 * has half written.
 */
#include "server/accounts/outbox.h"

#include "server/core/crypto.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace vorlen::server {

namespace fs = std::filesystem;

Outbox::Outbox(std::string dir) : m_dir(std::move(dir))
{
    if (!fs::exists(m_dir)) {
        fs::create_directories(m_dir);
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
    }
    // strtoll reads the leading digits of a name, 1700000000123 from
    // "1700000000123-0007-verification.txt", and gives 0 where there are none. New stamps thus
    // continue above those of earlier runs.
    for (const auto& entry : fs::directory_iterator(m_dir))
        m_lastStamp = std::max(m_lastStamp, std::strtoll(entry.path().filename().c_str(), nullptr, 10));
}

namespace {

// A header value on one line whatever it was given: control characters become spaces.
std::string headerValue(std::string text)
{
    // A line break in a value would start another header or end the headers early when list()
    // parses the file. Bytes from 0x80 up pass, so UTF-8 text survives.
    std::replace_if(
        text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, ' ');
    return text;
}

} // namespace

void Outbox::send(const std::string& kind, const std::string& to, const std::string& subject,
                  const std::string& body)
{
    std::lock_guard guard(m_mutex);
    // The list is sorted by name: a stamp always above the previous one keeps it in send order even
    // when the wall clock steps back or many messages share a millisecond.
    m_lastStamp = std::max<long long>(crypto::nowMs(), m_lastStamp + 1);
    char name[96];
    // Zero padding to 13 digits makes name order equal to number order. The sequence part wraps
    // from 9999 to 0000, but the stamps still differ.
    std::snprintf(name, sizeof name, "%013lld-%04u-%s.txt", m_lastStamp, ++m_sequence % 10000, kind.c_str());
    const fs::path path = fs::path(m_dir) / name;
    std::ofstream out(path, std::ios::binary);
    out << "Kind: " << headerValue(kind) << "\nTo: " << headerValue(to)
        << "\nSubject: " << headerValue(subject) << "\n\n"
        << body << "\n";
    out.close();
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ignored);
}

nlohmann::ordered_json Outbox::list() const
{
    std::lock_guard guard(m_mutex);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(m_dir))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    auto result = nlohmann::ordered_json::array();
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        nlohmann::ordered_json message;
        message["file"] = file.filename().string();
        std::string kind, to, subject;
        // Stops after the empty line, which leaves the stream at the first byte of the body.
        while (std::getline(in, line) && !line.empty()) {
            if (line.rfind("Kind: ", 0) == 0)
                kind = line.substr(6);
            else if (line.rfind("To: ", 0) == 0)
                to = line.substr(4);
            else if (line.rfind("Subject: ", 0) == 0)
                subject = line.substr(9);
        }
        std::stringstream rest;
        rest << in.rdbuf();
        std::string body = rest.str();
        // Takes off the one newline that send() adds, so a body ending in its own line break comes
        // back unchanged.
        if (!body.empty() && body.back() == '\n')
            body.pop_back();
        message["kind"] = kind;
        message["to"] = to;
        message["subject"] = subject;
        message["body"] = body;
        result.push_back(std::move(message));
    }
    return result;
}

} // namespace vorlen::server
