#pragma once

#include "vorlen_client/shell/shell_button.h"
#include "vorlen_models/team_member.h"

namespace vorlen {

// One member in the teams sidebar: a round avatar with the name's first letter, the name over
// the e-mail. The selected member's row is highlighted and its name heavier.
class TeamMemberRow : public ShellButton
{
    Q_OBJECT

public:
    explicit TeamMemberRow(QWidget* parent = nullptr);

    void setMember(const TeamMember& member);
    const TeamMember& member() const { return m_member; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

    // The avatar's letter: the name's first character in upper case, "?" for no name.
    static QString avatarLetter(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TeamMember m_member;
    bool m_selected = false;
};

} // namespace vorlen
