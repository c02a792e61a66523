/*
 * Floats the video over a parent widget and lets the user drag it by its header. One event filter
 * catches both the header's mouse events and the parent's resizes; both end in place(), which
 * clamps the stored offset and moves the card. The video surface is handed in through setSurface
 * and reparented into the slot under the header. Drags and button clicks go out through callbacks,
 * and a click changes nothing in the card itself.
 */
#include "vorlen_client/screens/review/playback/meeting_video_picture_in_picture.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace vorlen {

namespace {

constexpr int headerHeight = 32;

// std::clamp needs lower <= upper, so a crossed range is caught first. In an area 200 wide the
// upper bound is 200 - 240 - 8 = -48 against a lower one of 8, and the result is 8.
int clampedInto(int value, int lower, int upper)
{
    // A window too small for the card keeps it at the lower bound.
    return upper < lower ? lower : std::clamp(value, lower, upper);
}

IconButton* headerButton(const QString& icon, const char* objectName)
{
    auto* button = new IconButton(icon, 16);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setMinimumSize(28, 28);
    return button;
}

} // namespace

MeetingVideoPictureInPicture::MeetingVideoPictureInPicture(QWidget* area) : QWidget(area)
{
    setObjectName(QStringLiteral("meetingVideoPictureInPicture"));
    setFixedSize(cardWidth, headerHeight + videoHeight);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 138));
    setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Widgets made here without a parent get one when a layout adds them, so they are deleted with
    // the card.
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("pictureInPictureHeader"));
    m_header->setFixedHeight(headerHeight);
    m_header->setCursor(Qt::OpenHandCursor);
    m_header->installEventFilter(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    headerLayout->setSpacing(4);
    QLabel* handle = makeMaterialIconLabel(QStringLiteral("drag_indicator"), 16);
    setThemeRole(handle, "muted");
    headerLayout->addWidget(handle);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("pictureInPictureTitle"));
    QFont font = m_title->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    headerLayout->addWidget(m_title, 1);
    m_minimise = headerButton(QStringLiteral("minimize"), "pictureInPictureMinimise");
    m_dock = headerButton(QStringLiteral("picture_in_picture"), "pictureInPictureDock");
    headerLayout->addWidget(m_minimise);
    headerLayout->addWidget(m_dock);
    layout->addWidget(m_header);
    m_videoSlot = new QWidget;
    m_videoSlot->setFixedSize(cardWidth, videoHeight);
    layout->addWidget(m_videoSlot);

    // The callbacks are looked up at click time, so they can be set after construction; an empty
    // one makes the click do nothing.
    connect(m_minimise, &QAbstractButton::clicked, this, [this] {
        if (m_onMinimise)
            m_onMinimise();
    });
    connect(m_dock, &QAbstractButton::clicked, this, [this] {
        if (m_onDock)
            m_onDock();
    });
    relabelOnLanguageChange(this, [this] {
        m_title->setText(l10n().videoRecording());
        m_minimise->setLabel(l10n().collapseVideo());
        m_dock->setLabel(l10n().dockVideo());
    });
    // Filtering the area shows its resizes without a subclass of it.
    area->installEventFilter(this);
    place();
}

QPoint MeetingVideoPictureInPicture::placement(QPoint offset, QSize area, QMargins insets)
{
    // In an 800 x 600 area without insets, x runs from 8 to 800 - 240 - 8 = 552 and y from 8 to
    // 600 - 135 - 120 = 345, so an offset of (700, 20) lands at (552, 20).
    return {clampedInto(offset.x(), insets.left() + 8, area.width() - cardWidth - insets.right() - 8),
            clampedInto(offset.y(), insets.top() + 8, area.height() - videoHeight - insets.bottom() - 120)};
}

void MeetingVideoPictureInPicture::setOffset(QPoint offset)
{
    // Stored as asked, not clamped, so a card pushed in by a small area moves back out when the
    // area grows. m_onMove is called for drags only.
    m_offset = offset;
    place();
}

void MeetingVideoPictureInPicture::setSurface(MeetingVideoSurface* surface)
{
    // setParent hides the widget it moves, hence the show() below. The slot has no layout, so the
    // geometry is set by hand.
    surface->setParent(m_videoSlot);
    surface->setGeometry(0, 0, cardWidth, videoHeight);
    surface->show();
}

void MeetingVideoPictureInPicture::place()
{
    if (QWidget* area = parentWidget())
        move(placement(m_offset, area->size()));
}

bool MeetingVideoPictureInPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    if (watched != m_header)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Global coordinates, because the header moves with the card and local ones would shift
        // during the drag.
        m_dragFrom = mouse->globalPosition().toPoint();
        m_header->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragFrom || !parentWidget())
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QPoint delta = at - *m_dragFrom;
        // Each move is measured from the last, and the clamped offset is what is kept. Pushing
        // past an edge therefore builds up no backlog: the card turns back as soon as the cursor
        // does. From (16, 16) a delta of (-20, 5) gives (-4, 21), clamped to (8, 21).
        m_dragFrom = at;
        m_offset = placement(m_offset + delta, parentWidget()->size());
        place();
        if (m_onMove)
            m_onMove(m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragFrom)
            return false;
        m_dragFrom.reset();
        m_header->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        return false;
    }
}

void MeetingVideoPictureInPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    // The clip rounds the corners of both fills, and the shadow follows the painted shape.
    painter.setClipPath(card);
    const VorlenColors colors = currentVorlenColors();
    painter.fillRect(rect(), colors.surface());
    painter.fillRect(QRect(0, 0, width(), headerHeight), colors.background());
}

} // namespace vorlen
