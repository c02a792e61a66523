#pragma once

#include "vorlen_client/framework/stored_choice.h"

namespace vorlen {

// The folder the person last exported to, kept between runs.
class LastExportFolder : public StoredChoice
{
public:
    explicit LastExportFolder(QSettings* settings = nullptr, QObject* parent = nullptr);

    // Empty until one was chosen.
    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder);

protected:
    void restore(const QString& stored) override;

private:
    QString m_folder;
};

} // namespace vorlen
