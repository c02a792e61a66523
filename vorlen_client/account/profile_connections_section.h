#pragma once

#include <QCoroFwd>
#include <QPointer>
#include <QWidget>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;

namespace vorlen {

class GoogleConnectionRow;
class ProviderContainer;

// The account's Google connection as the server reports it. Connecting happens in the web
// browser on a page of the server; afterwards the status is polled until it reports the
// connection or the poll gives up.
class ProfileConnectionsSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultPollIntervalMs = 2000;
    static constexpr int maxPolls = 30;

    explicit ProfileConnectionsSection(ProviderContainer& container, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    // Tests shorten the wait between status requests; only later waits take it up.
    void setPollInterval(int milliseconds);
    bool isPolling() const;
    // Status requests the current poll has made.
    int pollsMade() const { return m_pollsMade; }

    void connectGoogle();
    void disconnectGoogle();

    GoogleConnectionRow* row() const { return m_row; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    // The disconnect question while it is open.
    QDialog* disconnectDialog() const { return m_dialog; }

private:
    void showStatus();
    void setBusy(bool busy);
    void startPoll();
    void pollStep();

    QCoro::Task<void> connectFlow();
    QCoro::Task<void> disconnectFlow();
    QCoro::Task<void> pollStepFlow();
    QCoro::Task<std::optional<bool>> askToDisconnect();

    ProviderContainer& m_container;
    bool m_busy = false;
    int m_pollsLeft = 0;
    int m_pollsMade = 0;
    bool m_stepRunning = false;
    QLabel* m_title;
    GoogleConnectionRow* m_row;
    QPushButton* m_disconnect;
    QTimer* m_pollTimer;
    QPointer<QDialog> m_dialog;
};

} // namespace vorlen
