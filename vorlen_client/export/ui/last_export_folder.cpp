/*
 * Holds the last export folder in memory, passing each new choice to StoredChoice and taking a
 * stored one back through restore().
 */
#include "vorlen_client/export/ui/last_export_folder.h"

namespace vorlen {

LastExportFolder::LastExportFolder(QSettings* settings, QObject* parent)
    : StoredChoice(QStringLiteral("export/lastFolder"), settings, parent)
{}

void LastExportFolder::setFolder(const QString& folder)
{
    m_folder = folder;
    choose(folder);
}

void LastExportFolder::restore(const QString& stored)
{
    m_folder = stored;
}

} // namespace vorlen
