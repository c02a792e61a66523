#include "vorlen_client/screens/teams/team_member_row.h"

#include "vorlen_client/account/row_paint.h"
#include "vorlen_client/shell/shell_paint.h"
#include "vorlen_client/theme/current_colors.h"

#include <QPainter>
#include <QSignalBlocker>

namespace vorlen {

namespace {

constexpr int kAvatarSize = 32;

} // namespace

TeamMemberRow::TeamMemberRow(QWidget* parent) : ShellButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString TeamMemberRow::avatarLetter(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

void TeamMemberRow::setMember(const TeamMember& member)
{
    m_member = member;
    // paintEvent() draws from m_member, so the button text has to be kept in step with it here.
    setText(member.name);
    setAccessibleName(member.name);
    setAccessibleDescription(member.email);
    update();
}

void TeamMemberRow::setSelected(bool selected)
{
    m_selected = selected;
    {
        const QSignalBlocker blocker(this);
        setChecked(selected);
    }
    update();
}

QSize TeamMemberRow::sizeHint() const
{
    return {220, 52};
}

void TeamMemberRow::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRowBackground(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_selected, underMouse(),
                       showsFocusRing());

    const QRectF avatar(10, (height() - kAvatarSize) / 2.0, kAvatarSize, kAvatarSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorAtOpacity(colors.accent(), 0.18));
    painter.drawEllipse(avatar);
    painter.setPen(colors.accent());
    painter.setFont(shellFont(14, QFont::DemiBold));
    painter.drawText(avatar, Qt::AlignCenter, avatarLetter(m_member.name));

    // The text starts at 10 + 32 + 10 = 52; in a row 220 wide that leaves 220 - 52 - 10 = 158
    // pixels before a name or an e-mail is cut with an ellipsis.
    const int left = 10 + kAvatarSize + 10;
    const int textWidth = width() - left - 10;
    // Set before the name is measured: fontMetrics() follows the painter's current font, and the
    // two weights can differ in width.
    painter.setFont(shellFont(13, m_selected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(colors.textPrimary());
    painter.drawText(QRect(left, 8, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_member.name, Qt::ElideRight, textWidth));
    painter.setFont(shellFont(11, QFont::Normal));
    painter.setPen(colors.textMuted());
    painter.drawText(QRect(left, 27, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_member.email, Qt::ElideRight, textWidth));
}

} // namespace vorlen
