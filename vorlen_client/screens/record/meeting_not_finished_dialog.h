#pragma once

#include <QDialog>

namespace vorlen {

// "Meeting not finished": the failure text of a finish, scrollable and selectable (it names the
// meeting id and where the recording lies), with "OK".
class MeetingNotFinishedDialog : public QDialog
{
public:
    explicit MeetingNotFinishedDialog(const QString& text, QWidget* parent = nullptr);
};

} // namespace vorlen
