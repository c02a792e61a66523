/*
 * Shows one speaker as a round of matching colours: the tone derived from the speaker's id tints
 * the avatar, its letter and the percentage. setSpeaker overwrites everything that varies, so a
 * row can be handed a different speaker at any time. talkPercentageText decides whether there is a
 * share to show, and an empty result hides that label.
 */
#include "vorlen_client/screens/review/summary/speaker_share_row.h"

#include "vorlen_client/screens/review/summary/summary_badge.h"
#include "vorlen_client/theme/speaker_tone.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/widgets/form_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace vorlen {

namespace {

QFont semiBold(int pixelSize)
{
    return VorlenTextStyle(pixelSize, QFont::DemiBold, std::nullopt, {}).font();
}

// The first character, whole also when it lies outside the Basic Multilingual Plane.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("?");
    // A character beyond the basic plane, such as an emoji, takes two QChars; cutting after one
    // would leave half a pair. "Ana" gives "A". The size test covers a lone high surrogate.
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

} // namespace

QString talkPercentageText(double percentage)
{
    // Written as a negation so that NaN, like zero and negative values, gives an empty text.
    if (!(percentage > 0))
        return {};
    // Halves round away from zero: 12.5 becomes "13%", and 0.3 becomes "0%".
    return QString::number(std::llround(percentage)) + QLatin1Char('%');
}

SpeakerShareRow::SpeakerShareRow(QWidget* parent)
    : QWidget(parent), m_avatar(new SummaryBadge(36, semiBold(15))), m_name(new QLabel), m_detail(new QLabel),
      m_percentage(new QLabel)
{
    m_name->setObjectName(QStringLiteral("speakerName"));
    m_detail->setObjectName(QStringLiteral("speakerDetail"));
    m_percentage->setObjectName(QStringLiteral("speakerPercentage"));
    m_name->setFont(VorlenTextTheme::listItem({}).font());
    m_name->setTextFormat(Qt::PlainText);
    m_detail->setFont(VorlenTextTheme::caption({}).font());
    m_detail->setTextFormat(Qt::PlainText);
    setThemeRole(m_detail, "muted");
    m_percentage->setFont(semiBold(13));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_name);
    names->addWidget(m_detail);
    layout->addLayout(names, 1);
    layout->addWidget(m_percentage, 0, Qt::AlignVCenter);
}

void SpeakerShareRow::setSpeaker(const MeetingSpeakerInfo& speaker, double percentage)
{
    const QColor tone = speakerToneFor(speaker.id).color();
    QColor soft = tone;
    // The avatar's fill is the same tone at 15 percent opacity, so the letter in full tone stands
    // out on it.
    soft.setAlphaF(0.15f);
    m_avatar->setFill(soft);
    m_avatar->setForeground(tone);
    m_avatar->setText(firstCharacter(speaker.name));
    m_name->setText(speaker.name);
    m_detail->setText(speaker.detail);
    // A detail that merely repeats the name is hidden.
    m_detail->setVisible(speaker.detail != speaker.name);
    const QString share = talkPercentageText(percentage);
    m_percentage->setText(share);
    const QString colorRule = QStringLiteral("color: %1;").arg(tone.name(QColor::HexRgb));
    // Setting a style sheet makes Qt restyle the label, so an unchanged colour is skipped.
    if (m_percentage->styleSheet() != colorRule)
        m_percentage->setStyleSheet(colorRule);
    m_percentage->setVisible(!share.isEmpty());
}

} // namespace vorlen
