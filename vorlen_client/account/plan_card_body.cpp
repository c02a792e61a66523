/*
 * Creates the card's labels once and fills them from a usage record on each setData(). The compact
 * form has no usage labels at all: their pointers stay null, and the methods that use them must
 * allow for that. Until the first setData() the labels are empty.
 */
#include "vorlen_client/account/plan_card_body.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/material_icon.h"
#include "vorlen_models/account_usage.h"
#include "vorlen_models/user.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// The label has no parent yet; adding it to the card's layout gives it one, and with that an
// owner.
QLabel* usageLine(const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFont(shellFont(12, QFont::Normal));
    setThemeRole(label, "muted");
    return label;
}

} // namespace

PlanCardBody::PlanCardBody(bool compact, QWidget* parent)
    : QFrame(parent), m_compact(compact), m_caption(new QLabel), m_plan(new QLabel)
{
    setObjectName(QStringLiteral("planCardBody"));
    setThemeRole(this, "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(
        makeMaterialIconLabel(QStringLiteral("workspace_premium"), 18, currentVorlenColors().accent()));
    m_caption->setObjectName(QStringLiteral("planCaption"));
    m_caption->setFont(VorlenTextTheme::caption({}).font());
    setThemeRole(m_caption, "muted");
    top->addWidget(m_caption, 1);
    m_plan->setObjectName(QStringLiteral("planName"));
    m_plan->setFont(shellFont(13, QFont::DemiBold));
    top->addWidget(m_plan);
    column->addLayout(top);
    if (!compact) {
        m_recording = usageLine("planRecordingUsage");
        m_ai = usageLine("planAiUsage");
        m_team = usageLine("planTeamUsage");
        column->addWidget(m_recording);
        column->addWidget(m_ai);
        column->addWidget(m_team);
    }
}

void PlanCardBody::setData(const AccountUsage& usage, const std::optional<User>& user)
{
    // Texts are looked up on each call, so after a language change setData() has to be called
    // again to translate the card.
    const VorlenL10n texts = l10n();
    m_caption->setText(texts.currentPlan());
    m_plan->setText(usage.displayPlanName());
    // Must come before the lines below, which would dereference null labels in the compact form.
    if (m_compact)
        return;
    m_recording->setText(texts.planRecordingUsage(usage.recordingMinutesUsed, usage.recordingMinutesLimit));
    m_ai->setText(texts.planAiUsage(usage.aiRequestsUsed, usage.aiRequestsLimit));
    m_team->setText(texts.planTeamUsage(usage.subaccountCount, usage.subaccountLimit));
    // Team usage is shown only for a known user who is not a subaccount; without a user the line
    // is hidden.
    m_team->setVisible(user && !user->isSubaccount());
}

QString PlanCardBody::planName() const
{
    return m_plan->text();
}

QStringList PlanCardBody::usageLines() const
{
    QStringList lines;
    // isHidden() tells whether the line itself was hidden. isVisible() would also be false while
    // the card is not on screen, and the list would then come back empty.
    for (const QLabel* line : {m_recording, m_ai, m_team})
        if (line && !line->isHidden())
            lines.append(line->text());
    return lines;
}

} // namespace vorlen
