#pragma once

#include <QMainWindow>
#include <memory>

class QSettings;

namespace vorlen {

// The one main window. It comes back with the size and place it had when it was last closed,
// starts with the dark look and is the window the appearance service styles.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char* geometryKey = "main_window/geometry";

    // Uses the application's default settings store.
    explicit MainWindow(QWidget* parent = nullptr);
    // Uses the given store, which must outlive the window.
    explicit MainWindow(QSettings* settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the window's content with a message saying why the app could not start.
    void showStartFailure(const QString& reason);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restorePlacement();

    std::unique_ptr<QSettings> m_ownSettings;
    QSettings* m_settings;
};

} // namespace vorlen
