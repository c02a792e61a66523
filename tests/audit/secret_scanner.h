#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace vorlen::test {

// Where a secret turned up, in which of its forms.
struct SecretHit
{
    QString where;
    QString secret;
    QString form;

    QString describe() const { return where + QStringLiteral(": ") + secret + QStringLiteral(" as ") + form; }
};

// The command line and environment of one process as read from /proc.
struct ProcessView
{
    QString label; // "pid name"
    QByteArray cmdline;
    QByteArray environment;
};

// Looks for known secrets in bytes, files, folders and the command lines and environments of a
// process tree. A secret is searched as it is and in the forms a careless writer would turn it
// into (URL-encoded, base64 at any offset of a longer text, UTF-16, upper-case hex, decoded hex),
// so that an encoded copy counts as a leak too.
class SecretScanner
{
public:
    // A long random secret (token, poll state, password).
    void addSecret(const QString& label, const QByteArray& value);
    // A short numeric code: only counts where no digit stands right before or after it, so that
    // longer numbers (times, sizes) do not match by chance.
    void addCode(const QString& label, const QByteArray& digits);

    void scanBytes(const QString& where, const QByteArray& data);
    // Unreadable and vanished files are skipped; symbolic links are not followed.
    void scanFile(const QString& path);
    void scanFolder(const QString& path);
    // The command line and environment of `root` and of every descendant, found through
    // /proc/<pid>/task/*/children. Processes that end while being read are skipped.
    void scanProcessTree(pid_t root);
    // A tree read earlier (when a short-lived child was up), scanned now; `moment` names it.
    static QList<ProcessView> processTree(pid_t root);
    void scanProcesses(const QList<ProcessView>& processes, const QString& moment = {});

    const QList<SecretHit>& hits() const { return m_hits; }
    QStringList hitTexts() const;
    int secretCount() const { return int(m_needles.size()); }
    int filesScanned() const { return int(m_fileNames.size()); }
    const QStringList& filesSeen() const { return m_fileNames; }
    qint64 bytesScanned() const { return m_bytes; }
    int processesScanned() const { return m_processes; }
    // "pid name" of every process seen by scanProcessTree, in the order seen.
    const QStringList& processesSeen() const { return m_processNames; }

private:
    struct Needle
    {
        QString label;
        QString form;
        QByteArray bytes;
        bool digitBounded = false;
        int unit = 1;    // bytes per character
        int lowByte = 0; // where a character's low byte sits within it
    };

    void addForm(const QString& label, const QString& form, const QByteArray& bytes, bool digitBounded,
                 int unit = 1, int lowByte = 0);
    bool matches(const Needle& needle, const QByteArray& data) const;
    int longestNeedle() const;

    QList<Needle> m_needles;
    QList<SecretHit> m_hits;
    QStringList m_fileNames;
    qint64 m_bytes = 0;
    int m_processes = 0;
    QStringList m_processNames;
};

} // namespace vorlen::test
