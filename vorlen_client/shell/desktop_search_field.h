#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace vorlen {

// The rounded search field of the top bar. The screen owns its text through lineEdit(); Return
// runs the submit action and a click anywhere on the field runs the tap action.
class DesktopSearchField : public QWidget
{
public:
    using Action = std::function<void()>;

    explicit DesktopSearchField(const QString& hint, QWidget* parent = nullptr);

    void setHint(const QString& hint);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;

    void setOnSubmit(Action onSubmit) { m_onSubmit = std::move(onSubmit); }
    void setOnTap(Action onTap) { m_onTap = std::move(onTap); }
    // Read-only, the field is a button: its text cannot be edited.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tapped();

    QLineEdit* m_edit;
    QLabel* m_shortcutLabel;
    Action m_onSubmit;
    Action m_onTap;
};

} // namespace vorlen
