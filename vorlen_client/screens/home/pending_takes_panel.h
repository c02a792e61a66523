#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vorlen {

class TakeUploader;

// Above the meeting list: the recordings that are still only on this computer, each with what it
// waits for ("Waiting to upload", "Recording interrupted", or why the server refused it) and its
// actions. Hidden while there are none.
class PendingTakesPanel : public QWidget
{
public:
    explicit PendingTakesPanel(TakeUploader& uploader, QWidget* parent = nullptr);

    // The "Delete this recording?" question while it is open.
    QDialog* deleteDialog() const { return m_deleteDialog; }

    // The row's status text: what the take waits for.
    static QString statusText(const TakeUploader& uploader, const QString& takeId);

private:
    void showTakes();
    void askToDelete(const QString& takeId);

    TakeUploader& m_uploader;
    QLabel* m_title;
    QVBoxLayout* m_rows;
    QPointer<QDialog> m_deleteDialog;
};

} // namespace vorlen
