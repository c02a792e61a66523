#pragma once

#include <QFrame>
#include <optional>

class QLabel;

namespace vorlen {

struct AccountUsage;
struct User;

// A loaded plan card: the plan's name and, in the full form, one line per usage.
class PlanCardBody : public QFrame
{
    Q_OBJECT

public:
    explicit PlanCardBody(bool compact, QWidget* parent = nullptr);

    void setData(const AccountUsage& usage, const std::optional<User>& user);

    QString planName() const;
    // The usage lines as shown; empty in the compact form.
    QStringList usageLines() const;

private:
    bool m_compact;
    QLabel* m_caption;
    QLabel* m_plan;
    QLabel* m_recording = nullptr;
    QLabel* m_ai = nullptr;
    QLabel* m_team = nullptr;
};

} // namespace vorlen
