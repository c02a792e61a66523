#pragma once

#include "vorlen_models/meeting_bundle.h"

#include <QString>
#include <QStringList>

namespace vorlen::test {

// A ready meeting whose transcript has one segment per line, each spoken by the speaker named
// before its colon ("anna: Hello"), 10 s apart.
MeetingBundle bundleWithLines(const QString& id, const QString& name, const QStringList& lines,
                              qint64 updatedAt = 1000);

// A temporary folder removed with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const QString& path() const { return m_path; }
    QString file(const QString& name) const;

private:
    QString m_path;
};

// The file's permission bits (0600 and so on).
unsigned modeOf(const QString& path);

} // namespace vorlen::test
