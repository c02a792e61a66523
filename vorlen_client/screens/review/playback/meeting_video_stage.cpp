/*
 * Shows the docked video under a title bar and turns clicks on its two buttons into requests for
 * another display mode. A click does not change the mode: choose() only passes the wanted one to
 * the callback, and the card changes when the owner calls setMode, which leads to showMode(). The
 * video area is visible in the inline mode alone, and hiding it also hides the surface inside,
 * which then stops asking for pictures. The surface can be moved to another parent at any time,
 * and the area then forgets it.
 */
#include "vorlen_client/screens/review/playback/meeting_video_stage.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/widgets/icon_button.h"
#include "vorlen_client/widgets/language_change.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vorlen {

namespace {

// The docked video: 16:9 of the card's width, up to a height; the picture is fitted inside.
class VideoArea : public QWidget
{
public:
    // The fixed vertical policy holds the area to its hinted height until the first resize sets
    // the real one.
    VideoArea() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }

    void setSurface(MeetingVideoSurface* surface)
    {
        // The order matters: placeSurface() acts only on a surface whose parent is this area, and
        // setParent hides the widget, so show() comes last.
        m_surface = surface;
        surface->setParent(this);
        placeSurface();
        surface->show();
    }
    static int heightFor(int width)
    {
        // The 24 is a margin of 12 on each side and the 12 a margin below. A width of 480 gives
        // 456 * 9 / 16 = 256, plus 12 = 268; from a width of 522 on, the cap holds the area at 280
        // + 12 = 292.
        return std::min((width - 24) * 9 / 16, MeetingVideoStage::maxVideoHeight) + 12;
    }
    QSize sizeHint() const override { return {480, heightFor(480)}; }

protected:
    // Changing the height here can bring another resize, but it settles at once because the height
    // depends on the width alone.
    void resizeEvent(QResizeEvent*) override
    {
        // The height follows the width the card gives it.
        setFixedHeight(heightFor(width()));
        placeSurface();
    }
    void childEvent(QChildEvent* event) override
    {
        // The surface leaves when another widget takes it as a child. Dropping the pointer here
        // keeps later resizes from moving it in its new home.
        if (event->removed() && event->child() == m_surface)
            m_surface = nullptr;
        QWidget::childEvent(event);
    }

private:
    void placeSurface()
    {
        if (m_surface && m_surface->parent() == this)
            m_surface->setGeometry(12, 0, width() - 24, height() - 12);
    }

    MeetingVideoSurface* m_surface = nullptr;
};

} // namespace

MeetingVideoStage::MeetingVideoStage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("meetingVideoStage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(4, 2, 4, 2);
    titleBar->setSpacing(0);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("videoStageTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont font = m_title->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_collapse = new IconButton(QStringLiteral("expand_more"), 18);
    m_collapse->setObjectName(QStringLiteral("videoCollapseButton"));
    m_pictureInPicture = new IconButton(QStringLiteral("picture_in_picture_alt"), 18);
    m_pictureInPicture->setObjectName(QStringLiteral("videoPictureInPictureButton"));
    // The buttons' width on the left as well, so the title sits in the middle of the card.
    titleBar->addSpacing(m_collapse->sizeHint().width() + m_pictureInPicture->sizeHint().width());
    titleBar->addWidget(m_title, 1);
    titleBar->addWidget(m_collapse);
    titleBar->addWidget(m_pictureInPicture);
    layout->addLayout(titleBar);

    auto* area = new VideoArea;
    area->setObjectName(QStringLiteral("videoStageArea"));
    m_videoArea = area;
    layout->addWidget(m_videoArea);

    // The next mode is worked out from m_mode at the time of the click.
    connect(m_collapse, &QAbstractButton::clicked, this, [this] { choose(afterCollapseButton(m_mode)); });
    connect(m_pictureInPicture, &QAbstractButton::clicked, this,
            [this] { choose(afterPictureInPictureButton(m_mode)); });
    relabelOnLanguageChange(this, [this] {
        m_title->setText(l10n().videoRecording());
        showMode();
    });
    // setMode returns early for the mode already held, so the initial collapsed state has to be
    // applied here.
    showMode();
}

MeetingVideoDisplayMode MeetingVideoStage::afterCollapseButton(MeetingVideoDisplayMode mode)
{
    // Both the inline and the floating mode lead to collapsed.
    return mode == MeetingVideoDisplayMode::collapsed ? MeetingVideoDisplayMode::inline_
                                                      : MeetingVideoDisplayMode::collapsed;
}

MeetingVideoDisplayMode MeetingVideoStage::afterPictureInPictureButton(MeetingVideoDisplayMode mode)
{
    // Leaving the floating mode leads to collapsed, not inline, so the video area stays hidden
    // until it is expanded.
    return mode == MeetingVideoDisplayMode::pictureInPicture ? MeetingVideoDisplayMode::collapsed
                                                             : MeetingVideoDisplayMode::pictureInPicture;
}

void MeetingVideoStage::setMode(MeetingVideoDisplayMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    showMode();
}

void MeetingVideoStage::setSurface(MeetingVideoSurface* surface)
{
    // The cast holds because the constructor stores a VideoArea here; the header knows it only as
    // a QWidget, since the type is local to this file.
    static_cast<VideoArea*>(m_videoArea)->setSurface(surface);
}

void MeetingVideoStage::choose(MeetingVideoDisplayMode mode)
{
    // With no callback set, the buttons have no effect.
    if (m_onModeChanged)
        m_onModeChanged(mode);
}

void MeetingVideoStage::showMode()
{
    // Icons and labels name what a click will do, not the current state, so they must be refreshed
    // on each change of mode and of language.
    const bool collapsed = m_mode == MeetingVideoDisplayMode::collapsed;
    const bool floating = m_mode == MeetingVideoDisplayMode::pictureInPicture;
    const VorlenL10n texts = l10n();
    m_collapse->setIcon(collapsed ? QStringLiteral("expand_more") : QStringLiteral("expand_less"));
    m_collapse->setLabel(collapsed ? texts.expandVideo() : texts.collapseVideoStage());
    m_pictureInPicture->setIcon(floating ? QStringLiteral("picture_in_picture")
                                         : QStringLiteral("picture_in_picture_alt"));
    m_pictureInPicture->setLabel(floating ? texts.dockVideo() : texts.pictureInPicture());
    m_videoArea->setVisible(m_mode == MeetingVideoDisplayMode::inline_);
}

void MeetingVideoStage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentVorlenColors().surface());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace vorlen
