#pragma once

#include <QDialog>

namespace vorlen {

// "Leave and stop recording?": Cancel keeps recording; Leave accepts.
class LeaveRecordingDialog : public QDialog
{
public:
    explicit LeaveRecordingDialog(QWidget* parent = nullptr);
};

} // namespace vorlen
