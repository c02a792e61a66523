#pragma once

#include "vorlen_models/meeting.h"

#include <QPoint>

class QWidget;

namespace vorlen::test {

// Fonts and icons as the app has them, so sizes and glyphs are real.
void useAppFonts();

// A listed meeting with the given id, update time and duration.
Meeting meetingWith(const QString& id, qint64 updatedAt, qint64 durationMs = 60'000,
                    MeetingStatus status = MeetingStatus::ready);

// A left click sent to the widget itself at a point (its centre by default).
void click(QWidget* widget, QPoint at = {-1, -1});

// A left click at a point of the widget's window, delivered as the window system would: to the
// widget under the point.
void clickInWindow(QWidget* widget, QPoint at);

// What a screen reader does with a switch, check box or checkable row: its Toggle action, which
// calls toggle() (toggled is emitted, clicked is not).
void toggleAsAssistiveTechnology(QWidget* control);

} // namespace vorlen::test
