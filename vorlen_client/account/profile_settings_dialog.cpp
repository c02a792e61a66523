/*
 * Builds a small form around the signed-in user's name and sends a changed name through the auth
 * controller in a coroutine. The Save button and the Return key both lead to save(), which checks
 * the input, switches the dialog to its saving state and starts saveFlow(). The flow ends by
 * leaving that state; success closes the dialog, failure keeps it open with the typed name for
 * another try. Either way the message bar reports the outcome.
 */
#include "vorlen_client/account/profile_settings_dialog.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/providers/auth_controller.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/providers/message_bar.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_models/user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kContentWidth = 360;

} // namespace

ProfileSettingsDialog::ProfileSettingsDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), m_container(container), m_spinner(new BusySpinner(16))
{
    const VorlenL10n texts = l10n();
    const std::optional<User>& user = container.read(authUserProvider).value();
    setObjectName(QStringLiteral("profileSettingsDialog"));
    setWindowTitle(texts.profileSettings());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    auto* heading = new QLabel(texts.profileSettings());
    setThemeRole(heading, "dialogTitle");
    column->addWidget(heading);
    column->addSpacing(8);

    m_name = addLabelledInput(column, texts.name(), QStringLiteral("profileNameField"));
    m_name->setFixedWidth(kContentWidth);
    // Without a user the field starts empty, and save() then does nothing until a name is typed.
    m_name->setText(user ? user->name : QString());
    connect(m_name, &QLineEdit::returnPressed, this, &ProfileSettingsDialog::save);

    column->addSpacing(8);
    auto* emailCaption = new QLabel(texts.email());
    setThemeRole(emailCaption, "fieldLabel");
    column->addWidget(emailCaption);
    auto* email = new QLabel(user ? user->email : QString());
    email->setObjectName(QStringLiteral("profileEmail"));
    email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(email);
    auto* readOnly = new QLabel(texts.emailReadOnly());
    setThemeRole(readOnly, "muted");
    column->addWidget(readOnly);
    column->addSpacing(8);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("profileSettingsCancel"),
                                                    texts.save(), QStringLiteral("profileSettingsSave"));
    m_cancel = buttons.dismiss;
    m_save = buttons.confirm;
    m_spinner->setObjectName(QStringLiteral("profileSettingsSpinner"));
    m_spinner->hide();
    buttons.row->addWidget(m_spinner);
    column->addLayout(buttons.row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ProfileSettingsDialog::save);
}

// Keeps the flag, the buttons and the spinner in step, so the saving state must change only
// through here. The spinner takes the place of the Save button, and Cancel stays visible but
// disabled.
void ProfileSettingsDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setVisible(!saving);
    m_spinner->setVisible(saving);
}

void ProfileSettingsDialog::save()
{
    const QString name = m_name->text().trimmed();
    // Disabling the buttons is not enough to prevent a second save: the name field stays enabled,
    // and its Return key also ends up here.
    if (name.isEmpty() || m_saving)
        return;
    setSaving(true);
    runOwned(this, saveFlow(name));
}

// The name is taken by value because the coroutine outlives the call: save()'s local string is
// gone once the flow first suspends, while the parameter lives on in the coroutine's frame.
QCoro::Task<void> ProfileSettingsDialog::saveFlow(QString name)
{
    bool saved = true;
    try {
        co_await whileAlive(this, m_container.read(authControllerProvider).updateProfile(name));
    } catch (const std::exception&) {
        saved = false;
    }
    // Runs after success and failure alike, which is why the catch block only records the outcome.
    setSaving(false);
    if (saved) {
        accept();
        // The member is still readable after accept(), since Qt::WA_DeleteOnClose deletes through
        // deleteLater().
        m_container.read(messageBarProvider).show(l10n().profileUpdated());
    } else {
        m_container.read(messageBarProvider).show(l10n().profileUpdateFailed());
    }
}

ProfileSettingsDialog* showProfileSettingsSheet(ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new ProfileSettingsDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace vorlen
