#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace vorlen {

// A user's choice kept in the settings store between runs under one key. The stored text is read
// on the next turn of the event loop; a choice made before that is newer and wins.
class StoredChoice : public QObject
{
    Q_OBJECT

public:
    bool isLoaded() const { return m_loaded; }

signals:
    // The stored choice has been read (or there was none to read).
    void loaded();

protected:
    // Without a store, the application's default one; a given store must outlive the choice.
    StoredChoice(QString key, QSettings* settings, QObject* parent);

    // The stored text, unless the user chose first; unknown texts are the subclass's to ignore.
    virtual void restore(const QString& stored) = 0;
    // Records the user's choice and stores its text.
    void choose(const QString& text);

private:
    void load();

    QString m_key;
    QSettings* m_settings;
    bool m_loaded = false;
    bool m_userChose = false;
};

} // namespace vorlen
