/*
 * Shows a failure text of unknown length with one OK button that accepts. The text wraps inside a
 * scroll area of limited height, so a long message scrolls while the title and the button stay in
 * view.
 */
#include "vorlen_client/screens/record/meeting_not_finished_dialog.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/widgets/form_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kDialogWidth = 480;
// Limits the text area alone: a text 900 px tall scrolls within 320 px.
constexpr int kMaxTextHeight = 320;

} // namespace

MeetingNotFinishedDialog::MeetingNotFinishedDialog(const QString& text, QWidget* parent) : QDialog(parent)
{
    const VorlenL10n texts = l10n();
    setObjectName(QStringLiteral("meetingNotFinishedDialog"));
    setWindowTitle(texts.meetingNotFinished());
    setMinimumWidth(kDialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(texts.meetingNotFinished());
    setThemeRole(title, "dialogTitle");
    column->addWidget(title);

    auto* body = new QLabel(text);
    body->setObjectName(QStringLiteral("failureText"));
    body->setWordWrap(true);
    // A QLabel's plain text cannot be selected by default; this lets the user copy parts of the
    // message.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setThemeRole(body, "dialogContent");
    auto* scroll = new QScrollArea;
    // Lets the label take the viewport's width, which word wrap needs to break the lines there.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kMaxTextHeight);
    scroll->setWidget(body);
    column->addWidget(scroll);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(texts.ok());
    ok->setObjectName(QStringLiteral("okButton"));
    // Enter presses it.
    ok->setDefault(true);
    setThemeRole(ok, "filled");
    row->addWidget(ok);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vorlen
