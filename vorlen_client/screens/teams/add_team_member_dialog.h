#pragma once

#include <QCoroFwd>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorlen {

class ProviderContainer;

// Creates a sub-account. Faults in the details and the server's refusals show inside the
// dialog, which stays open with what was typed; it closes accepted once the member exists.
class AddTeamMemberDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddTeamMemberDialog(ProviderContainer& container, QWidget* parent = nullptr);

    void create();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The shown error text; empty when none.
    QString errorText() const;

private:
    void setError(const QString& text);
    QCoro::Task<void> createFlow(QString email, QString name, QString password);

    ProviderContainer& m_container;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_create;
};

// Asks for a new member's details and creates the member. True when one was created; then the
// member list and the plan usage refetch. Nobody signed in, or a sub-account, gets false and
// no dialog.
QCoro::Task<bool> showAddTeamMemberDialog(ProviderContainer& container, QWidget* parent);

} // namespace vorlen
