#pragma once

#include <QWidget>

class QProgressBar;

namespace vorlen {

class PlanCardBody;
class ProviderContainer;

// The account's plan and usage as the usage provider has it: a thin bar while it loads,
// nothing when it failed.
class AccountPlanCard : public QWidget
{
    Q_OBJECT

public:
    AccountPlanCard(ProviderContainer& container, bool compact, QWidget* parent = nullptr);

    // Shown only while there is a value.
    PlanCardBody* body() const { return m_body; }
    QProgressBar* progress() const { return m_progress; }

private:
    void showState();

    ProviderContainer& m_container;
    QProgressBar* m_progress;
    PlanCardBody* m_body;
};

} // namespace vorlen
