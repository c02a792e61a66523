/*
 * Searches bytes, files, folders and running processes for secrets in many encodings. addSecret
 * and addCode turn a secret into needles, the byte strings to look for, and every scan ends in
 * scanBytes, which tries each needle and records a hit. Secrets must be added before scanning:
 * earlier data is not searched again, and the overlap between a file's chunks is sized by the
 * longest needle known at that moment. The counts and names kept along the way tell how much was
 * covered.
 */
#include "secret_scanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace vorlen::test {

namespace {

// Reads a /proc file to its end (their sizes read as 0, so QFile's size-led reading is no use).
std::optional<QByteArray> readProcFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        // An interrupted read is tried again. Any other error ends the loop as the end of the file
        // does, and the bytes read so far are returned; only a failed open gives no value.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            bytes.append(buffer, count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
    return bytes;
}

bool isDigit(const QByteArray& data, qsizetype at)
{
    // A position outside the data counts as no digit, so a code at the very start or end is still
    // bounded.
    return at >= 0 && at < data.size() && data[at] >= '0' && data[at] <= '9';
}

// Each Latin-1 byte equals its code point, so a zero byte beside it is all UTF-16 needs: "1"
// becomes 31 00 in little endian and 00 31 in big endian.
QByteArray utf16(const QByteArray& latin1, bool bigEndian)
{
    QByteArray out;
    for (char c : latin1) {
        if (bigEndian)
            out.append('\0').append(c);
        else
            out.append(c).append('\0');
    }
    return out;
}

bool isHex(const QByteArray& value)
{
    if (value.isEmpty() || value.size() % 2 != 0)
        return false;
    for (char c : value)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

void SecretScanner::addForm(const QString& label, const QString& form, const QByteArray& bytes,
                            bool digitBounded, int unit, int lowByte)
{
    // Many forms come out alike: for a secret in lower case, the lower-case form equals the raw
    // one. The first is kept, so a hit carries the name of the form added earliest.
    for (const Needle& needle : m_needles)
        if (needle.label == label && needle.bytes == bytes)
            return;
    m_needles.append(Needle{label, form, bytes, digitBounded, unit, lowByte});
}

void SecretScanner::addSecret(const QString& label, const QByteArray& value)
{
    if (value.isEmpty())
        return;
    addForm(label, QStringLiteral("raw"), value, false);
    addForm(label, QStringLiteral("upper case"), value.toUpper(), false);
    addForm(label, QStringLiteral("lower case"), value.toLower(), false);
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromLatin1(value));
    addForm(label, QStringLiteral("URL-encoded"), encoded, false);
    addForm(label, QStringLiteral("URL-encoded, lower-case escapes"), encoded.toLower(), false);
    // The blank is spared from escaping and then turned into a plus, so "a b" gives "a+b". A plus
    // in the secret itself has already become %2B and cannot be confused with it.
    addForm(label, QStringLiteral("form-encoded"),
            QUrl::toPercentEncoding(QString::fromLatin1(value), " ").replace(' ', '+'), false);
    addForm(label, QStringLiteral("UTF-16LE"), utf16(value, false), false);
    addForm(label, QStringLiteral("UTF-16BE"), utf16(value, true), false);
    if (isHex(value))
        addForm(label, QStringLiteral("hex-decoded"), QByteArray::fromHex(value), false);
    // Inside a longer base64 text the secret starts at any of three offsets of a 3-byte group:
    // keep only the characters made of the secret's own bits.
    for (int shift = 0; shift < 3; ++shift) {
        const QByteArray padded = QByteArray(shift, 'x') + value;
        // Rounds up past the characters that hold padding bits, while the end rounds down before
        // one that would mix in bits of what follows. For 8 bytes at shift 1, first is 13 / 6 = 2
        // and end is 72 / 6 = 12, which leaves 10 characters.
        const qsizetype first = (8 * shift + 5) / 6;
        const qsizetype end = (8 * padded.size()) / 6;
        for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
            const QByteArray base64 = padded.toBase64(options).mid(first, end - first);
            // Shorter pieces could turn up by chance in unrelated data. A secret of 5 bytes gives
            // only 6 characters at offset 0 and so gets no base64 form there.
            if (base64.size() >= 8)
                addForm(label,
                        QStringLiteral("%1 at offset %2")
                            .arg(options == QByteArray::Base64Encoding ? QStringLiteral("base64")
                                                                       : QStringLiteral("base64url"))
                            .arg(shift),
                        base64, false);
        }
    }
}

// A short run of digits easily occurs inside a longer number, so its needles are digit-bounded:
// 123456 is found in "code=123456;" but not in "91234567".
void SecretScanner::addCode(const QString& label, const QByteArray& digits)
{
    if (digits.isEmpty())
        return;
    addForm(label, QStringLiteral("raw"), digits, true);
    addForm(label, QStringLiteral("UTF-16LE"), utf16(digits, false), true, 2, 0);
    addForm(label, QStringLiteral("UTF-16BE"), utf16(digits, true), true, 2, 1);
}

bool SecretScanner::matches(const Needle& needle, const QByteArray& data) const
{
    qsizetype from = 0;
    while ((from = data.indexOf(needle.bytes, from)) >= 0) {
        if (!needle.digitBounded)
            return true;
        // The neighbouring characters, by their low bytes.
        if (!isDigit(data, from - needle.unit + needle.lowByte) &&
            !isDigit(data, from + needle.bytes.size() + needle.lowByte))
            return true;
        // Moves on by a single byte, so an occurrence that overlaps the rejected one is tried too.
        ++from;
    }
    return false;
}

int SecretScanner::longestNeedle() const
{
    int longest = 0;
    for (const Needle& needle : m_needles)
        longest = std::max(longest, int(needle.bytes.size()));
    return longest;
}

void SecretScanner::scanBytes(const QString& where, const QByteArray& data)
{
    m_bytes += data.size();
    for (const Needle& needle : m_needles) {
        if (!matches(needle, data))
            continue;
        // A hit is recorded once per place, secret and form, however often it occurs there.
        // scanFile relies on this, as its overlapping windows can show the same match twice.
        const SecretHit hit{where, needle.label, needle.form};
        const bool known = std::any_of(m_hits.cbegin(), m_hits.cend(), [&](const SecretHit& other) {
            return other.where == hit.where && other.secret == hit.secret && other.form == hit.form;
        });
        if (!known)
            m_hits.append(hit);
    }
}

void SecretScanner::scanFile(const QString& path)
{
    QFile file(path);
    // A path is scanned once, even if the file has changed since. One that cannot be opened is
    // left out of the names, so the list holds only files that were opened.
    if (m_fileNames.contains(path) || !file.open(QIODevice::ReadOnly))
        return;
    m_fileNames << path;
    // Chunks overlap by a needle's length (and its neighbours), so no match falls between two.
    const qint64 overlap = longestNeedle() + 2;
    const qint64 chunk = std::max<qint64>(1 << 20, 4 * overlap);
    QByteArray carried;
    for (;;) {
        const QByteArray fresh = file.read(chunk);
        if (fresh.isEmpty())
            break;
        const QByteArray window = carried + fresh;
        // scanBytes counts the whole window, including the bytes carried over; the total is put
        // right afterwards so that each byte of the file counts once.
        const qint64 before = m_bytes;
        scanBytes(path, window);
        m_bytes = before + fresh.size();
        carried = window.right(overlap);
    }
}

void SecretScanner::scanFolder(const QString& path)
{
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        // Links are not followed, which keeps the scan inside the folder. The System filter also
        // lets in pipes and sockets, and isFile drops them before a read could block on one.
        if (info.isFile() && !info.isSymLink())
            scanFile(info.filePath());
    }
}

// Walks from the root to its descendants, breadth first, and copies each command line and
// environment as it goes, so the views can be scanned after the processes have ended.
QList<ProcessView> SecretScanner::processTree(pid_t root)
{
    QList<ProcessView> views;
    QList<pid_t> pending{root};
    QSet<pid_t> seen;
    while (!pending.isEmpty()) {
        const pid_t pid = pending.takeFirst();
        if (seen.contains(pid))
            continue;
        seen.insert(pid);
        const QString base = QStringLiteral("/proc/%1/").arg(pid);
        const std::optional<QByteArray> name = readProcFile(base + QStringLiteral("comm"));
        const std::optional<QByteArray> cmdline = readProcFile(base + QStringLiteral("cmdline"));
        const std::optional<QByteArray> environment = readProcFile(base + QStringLiteral("environ"));
        if (!cmdline || !environment)
            continue; // ended meanwhile
        views.append(ProcessView{
            QStringLiteral("%1 %2").arg(pid).arg(QString::fromLocal8Bit(name.value_or("?").trimmed())),
            *cmdline, *environment});
        // Linux lists a child under the thread that started it, so the children of every thread
        // are read and not just those of the main one.
        const QDir tasks(base + QStringLiteral("task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const std::optional<QByteArray> children =
                readProcFile(tasks.filePath(task + QStringLiteral("/children")));
            if (!children)
                continue;
            // An empty list still splits into one empty piece, which fails to convert and is
            // passed over.
            for (const QByteArray& child : children->simplified().split(' ')) {
                bool ok = false;
                const pid_t childPid = child.toInt(&ok);
                if (ok)
                    pending.append(childPid);
            }
        }
    }
    return views;
}

void SecretScanner::scanProcesses(const QList<ProcessView>& processes, const QString& moment)
{
    // The moment becomes part of the place, so the same process scanned at two moments gives
    // separate hits.
    const QString suffix = moment.isEmpty() ? QString() : QStringLiteral(" (") + moment + QLatin1Char(')');
    for (const ProcessView& process : processes) {
        ++m_processes;
        m_processNames << process.label + suffix;
        scanBytes(QStringLiteral("cmdline of ") + process.label + suffix, process.cmdline);
        scanBytes(QStringLiteral("environ of ") + process.label + suffix, process.environment);
    }
}

void SecretScanner::scanProcessTree(pid_t root)
{
    scanProcesses(processTree(root));
}

QStringList SecretScanner::hitTexts() const
{
    QStringList texts;
    for (const SecretHit& hit : m_hits)
        texts << hit.describe();
    return texts;
}

} // namespace vorlen::test
