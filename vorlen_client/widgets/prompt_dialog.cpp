#include "vorlen_client/widgets/prompt_dialog.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/signal_gate.h"
#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/dialog_buttons.h"
#include "vorlen_client/widgets/form_column.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace vorlen {

PromptDialog::PromptDialog(const PromptFields& fields, QWidget* parent) : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(fields.objectName);
    setWindowTitle(fields.title);
    setMinimumWidth(360);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);

    auto* title = new QLabel(fields.title);
    setThemeRole(title, "dialogTitle");
    column->addWidget(title);

    QWidget* field = nullptr;
    if (fields.multiline) {
        m_lines = new QPlainTextEdit;
        m_lines->setPlainText(fields.text);
        m_lines->setPlaceholderText(fields.hint);
        // Tab leaves the field; Return stays in it.
        m_lines->setTabChangesFocus(true);
        const QFontMetrics metrics(m_lines->font());
        m_lines->setFixedHeight(metrics.lineSpacing() * 4 + 2 * int(m_lines->document()->documentMargin()) +
                                4);
        field = m_lines;
    } else {
        m_line = new QLineEdit(fields.text);
        m_line->setPlaceholderText(fields.hint);
        m_line->selectAll();
        field = m_line;
    }
    field->setObjectName(fields.fieldObjectName);
    if (fields.fieldLabel.isEmpty()) {
        field->setAccessibleName(fields.title);
    } else {
        auto* label = new QLabel(fields.fieldLabel);
        setThemeRole(label, "fieldLabel");
        label->setBuddy(field);
        field->setAccessibleName(fields.fieldLabel);
        column->addWidget(label);
    }
    column->addWidget(field);

    const DialogButtons buttons = makeDialogButtons(texts.cancel(), QStringLiteral("cancelButton"),
                                                    texts.save(), QStringLiteral("saveButton"));
    m_cancel = buttons.dismiss;
    m_save = buttons.confirm;
    // Return in a one-line field saves; in a multi-line one it belongs to the field.
    m_save->setDefault(!fields.multiline);
    m_save->setAutoDefault(!fields.multiline);
    m_cancel->setAutoDefault(false);
    column->addLayout(buttons.row);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    field->setFocus();
}

PromptDialog::~PromptDialog() = default;

QString PromptDialog::trimmedText() const
{
    return (m_line ? m_line->text() : m_lines->toPlainText()).trimmed();
}

QCoro::Task<std::optional<QString>> askPrompt(PromptDialog* dialog)
{
    // As openForAnswer, but resuming inside the dialog's closing rather than on a later turn: the
    // asking flow has its answer (and its dialog is gone from its view) at once, as the folder
    // tree and its tests expect of a dialog that answers.
    struct Pending
    {
        SignalGate gate;
        std::optional<QString> answer;
    };
    auto pending = std::make_shared<Pending>();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, &pending->gate, [dialog, raw = pending.get()](int result) {
        if (result == QDialog::Accepted)
            raw->answer = dialog->trimmedText();
        raw->gate.open();
    });
    QObject::connect(dialog, &QObject::destroyed, &pending->gate, &SignalGate::open);
    dialog->open();
    co_await gateOpened(pending->gate);
    std::optional<QString> text = pending->answer;
    co_return text;
}

} // namespace vorlen
