/*
 * Paints the meeting's speakers as a horizontally scrolling row of initials in circles with names
 * beneath, without a child widget per speaker. setSpeakers measures each speaker once into
 * m_columns, which runs parallel to m_speakers and holds content coordinates. avatarRect turns
 * these into viewport coordinates by subtracting the scroll position, for both painting and
 * partial repaints. Changing the active speaker leaves the layout alone and repaints just the
 * columns affected.
 */
#include "vorlen_client/screens/review/transcript/meeting_participants_row.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/speaker_tone.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/language_change.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

// Room for the ring is reserved in every column, marked or not, so marking a speaker moves
// nothing.
constexpr int kOuterDiameter = 2 * (MeetingParticipantsRow::circleRadius + MeetingParticipantsRow::ringGap +
                                    MeetingParticipantsRow::ringWidth);

QFont initialsFont()
{
    return VorlenTextStyle(14, QFont::DemiBold, std::nullopt, QColor()).font();
}

QFont nameFont(bool marked)
{
    return VorlenTextStyle(11, marked ? QFont::DemiBold : QFont::Medium, std::nullopt, QColor()).font();
}

// Takes the taller of the two weights, so that the row height does not depend on whether a name is
// marked.
int nameLineHeight()
{
    return int(
        std::ceil(std::max(QFontMetricsF(nameFont(true)).height(), QFontMetricsF(nameFont(false)).height())));
}

QString firstCharacter(const QString& word)
{
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units; cutting after
    // the first would leave half a character. The word must not be empty, which initialsFor
    // ensures by skipping empty parts.
    const qsizetype length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
    return word.left(length);
}

} // namespace

// Uses the first characters of the first two words: "anna maria berg" gives "AM", "anna" gives
// "A", and a blank name gives "?".
QString initialsFor(const QString& name)
{
    // The Unicode option lets \s match spaces beyond ASCII too, such as the no-break space.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = name.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    QString initials;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        initials += firstCharacter(words.at(i));
    return initials.toUpper();
}

MeetingParticipantsRow::MeetingParticipantsRow(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("meetingParticipantsRow"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(24);
    relabelOnLanguageChange(this, [this] {
        setAccessibleName(l10n().participants());
        updateDescription();
    });
}

MeetingParticipantsRow::~MeetingParticipantsRow() = default;

void MeetingParticipantsRow::setSpeakers(QList<MeetingSpeakerInfo> speakers)
{
    if (speakers == m_speakers)
        return;
    m_speakers = std::move(speakers);
    m_columns.clear();
    m_columns.reserve(m_speakers.size());
    // Names are measured in the marked weight whoever is active, so the columns keep their widths
    // when the mark moves.
    const QFontMetricsF metrics(nameFont(true));
    int left = 0;
    for (const MeetingSpeakerInfo& speaker : std::as_const(m_speakers)) {
        const int nameWidth =
            int(std::ceil(std::min<qreal>(nameMaxWidth, metrics.horizontalAdvance(speaker.name))));
        // A short name still gets the full circle with its ring, and a long one is capped at
        // nameMaxWidth and elided when painted.
        const int width = std::max(kOuterDiameter, nameWidth);
        m_columns.append({left, width, initialsFor(speaker.name)});
        // With spacing 12, columns 50 and 64 wide start at 0 and 62.
        left += width + spacing;
    }
    updateDescription();
    updateScrollRange();
    // sizeHint depends on the columns, so the parent layout has to ask for it again.
    updateGeometry();
    viewport()->update();
}

void MeetingParticipantsRow::setActiveSpeaker(std::optional<QString> speakerId)
{
    if (speakerId == m_active)
        return;
    // The old index has to be found before m_active is overwritten. An id that is not in the list
    // gives -1 and repaints nothing, but it stays stored and is marked if a later list contains
    // it.
    const int previous = indexOf(m_active);
    m_active = std::move(speakerId);
    const int next = indexOf(m_active);
    if (previous >= 0)
        viewport()->update(avatarRect(previous));
    if (next >= 0)
        viewport()->update(avatarRect(next));
}

int MeetingParticipantsRow::indexOf(const std::optional<QString>& speakerId) const
{
    if (!speakerId)
        return -1;
    for (int i = 0; i < m_speakers.size(); ++i) {
        if (m_speakers.at(i).id == *speakerId)
            return i;
    }
    return -1;
}

// Despite the name, this is the whole column, including the name line, because marking also
// changes the name's weight and colour. A column at 100 with the bar at 40 lies at 60 in the
// viewport; an index out of range gives an empty rectangle.
QRect MeetingParticipantsRow::avatarRect(int index) const
{
    if (index < 0 || index >= m_columns.size())
        return {};
    const Column& column = m_columns.at(index);
    return QRect(column.left - horizontalScrollBar()->value(), 0, column.width, rowHeight());
}

int MeetingParticipantsRow::rowHeight() const
{
    return kOuterDiameter + nameGap + nameLineHeight();
}

int MeetingParticipantsRow::contentWidth() const
{
    if (m_columns.isEmpty())
        return 0;
    // The end of the last column, without trailing spacing: columns 50 and 64 wide with spacing 12
    // give 126.
    return m_columns.last().left + m_columns.last().width;
}

QSize MeetingParticipantsRow::sizeHint() const
{
    // A visible scroll bar takes its height from the viewport, so it is added to keep the names
    // from being cut off.
    const int bar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->sizeHint().height() : 0;
    return QSize(contentWidth(), rowHeight() + bar);
}

QSize MeetingParticipantsRow::minimumSizeHint() const
{
    // No minimum width, since content that does not fit can be scrolled.
    return QSize(0, sizeHint().height());
}

void MeetingParticipantsRow::updateScrollRange()
{
    QScrollBar* bar = horizontalScrollBar();
    bar->setPageStep(viewport()->width());
    // Content of 420 in a viewport of 300 scrolls from 0 to 120; content that fits gives the range
    // 0 to 0, and the bar is not needed.
    bar->setRange(0, std::max(0, contentWidth() - viewport()->width()));
}

void MeetingParticipantsRow::updateDescription()
{
    QStringList names;
    for (const MeetingSpeakerInfo& speaker : std::as_const(m_speakers))
        names.append(speaker.name);
    setAccessibleDescription(names.join(QStringLiteral(", ")));
}

void MeetingParticipantsRow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's width, so it has to follow each resize.
    updateScrollRange();
}

void MeetingParticipantsRow::scrollContentsBy(int dx, int)
{
    // Moves the pixels already painted and leaves Qt to request a repaint of the exposed strip.
    // This fits avatarRect, which reads the bar's new position by then.
    viewport()->scroll(dx, 0);
}

void MeetingParticipantsRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const VorlenColors& colors = currentVorlenColors();
    const QRect area = event->rect();
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRect box = avatarRect(i);
        // Skips columns outside the area to repaint, which keeps scrolling and mark changes cheap.
        if (!box.intersects(area))
            continue;
        const MeetingSpeakerInfo& speaker = m_speakers.at(i);
        const bool marked = m_active && *m_active == speaker.id;
        const SpeakerTone tone = speakerToneFor(speaker.id);
        const QPointF centre(box.left() + box.width() / 2.0, kOuterDiameter / 2.0);

        if (marked) {
            // The pen is centred on its path, so half its width is added: the stroke begins
            // ringGap outside the circle and ends exactly at half of kOuterDiameter.
            const qreal ringRadius = circleRadius + ringGap + ringWidth / 2.0;
            painter.setPen(QPen(colors.accent(), ringWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, ringRadius, ringRadius);
        }
        QColor fill = tone.color();
        // Only the fill is faded; the initials are then drawn in the unchanged tone so that they
        // stand out from it.
        fill.setAlphaF(fill.alphaF() * fillOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(centre, circleRadius, circleRadius);
        painter.setPen(tone.color());
        painter.setFont(initialsFont());
        const QRectF circle(centre.x() - circleRadius, centre.y() - circleRadius, 2 * circleRadius,
                            2 * circleRadius);
        painter.drawText(circle, Qt::AlignCenter, m_columns.at(i).initials);

        const QFont font = nameFont(marked);
        painter.setFont(font);
        painter.setPen(marked ? colors.textPrimary() : colors.textMuted());
        const QRectF name(box.left(), kOuterDiameter + nameGap, box.width(),
                          box.height() - kOuterDiameter - nameGap);
        // The text is elided with the font it is drawn in, which for an unmarked name differs from
        // the one the column was measured with.
        painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(font).elidedText(speaker.name, Qt::ElideRight, nameMaxWidth));
    }
}

} // namespace vorlen
