#pragma once

#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace vorlen {

class BusySpinner;

// Says that processing failed, with the server's reason, and offers to process again.
class ProcessingErrorCard : public QFrame
{
public:
    explicit ProcessingErrorCard(std::function<void()> onRetry, QWidget* parent = nullptr);

    void setErrorMessage(const std::optional<QString>& message);
    // While a retry runs the button shows a spinner and takes no presses.
    void setRetrying(bool retrying);

    QPushButton* retryButton() const { return m_retry; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void showRetryIcon();

    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_retry;
    BusySpinner* m_spinner;
};

} // namespace vorlen
