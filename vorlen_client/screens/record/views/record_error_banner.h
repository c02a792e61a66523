#pragma once

#include <QFrame>
#include <optional>

class QLabel;

namespace vorlen {

// The recording screen's error: a full-width rounded box with the message, selectable so it can
// be copied; hidden while there is none.
class RecordErrorBanner : public QFrame
{
public:
    explicit RecordErrorBanner(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    QLabel* messageLabel() const { return m_message; }

private:
    QLabel* m_message;
};

} // namespace vorlen
