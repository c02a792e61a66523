/*
 * Shows the usage provider's current state as a progress bar, a filled card body or nothing.
 * Changes of the usage or of the user, as well as the language callback, all lead to showState(),
 * which reads both providers afresh and keeps no copy.
 */
#include "vorlen_client/account/account_plan_card.h"

#include "vorlen_client/account/account_usage_provider.h"
#include "vorlen_client/account/plan_card_body.h"
#include "vorlen_client/providers/auth_providers.h"
#include "vorlen_client/widgets/language_change.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace vorlen {

AccountPlanCard::AccountPlanCard(ProviderContainer& container, bool compact, QWidget* parent)
    : QWidget(parent), m_container(container), m_progress(new QProgressBar), m_body(new PlanCardBody(compact))
{
    setObjectName(QStringLiteral("accountPlanCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_progress->setObjectName(QStringLiteral("planCardProgress"));
    // An equal minimum and maximum make the bar a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    column->addWidget(m_progress);
    column->addWidget(m_body);
    connect(&container.read(accountUsageProvider), &ProviderNode::changed, this, &AccountPlanCard::showState);
    connect(&container.read(authUserProvider), &ProviderNode::changed, this, &AccountPlanCard::showState);
    relabelOnLanguageChange(this, [this] { showState(); });
    // The connections report only later changes, so the state already present has to be shown once
    // here.
    showState();
}

void AccountPlanCard::showState()
{
    const AsyncValue<AccountUsage>& usage = m_container.read(accountUsageProvider).state();
    // A value that is present wins over loading: during a refetch that keeps the old value, the
    // body stays and no bar appears.
    m_progress->setVisible(!usage.value && usage.isLoading());
    m_body->setVisible(usage.value.has_value());
    if (usage.value)
        m_body->setData(*usage.value, m_container.read(authUserProvider).value());
}

} // namespace vorlen
