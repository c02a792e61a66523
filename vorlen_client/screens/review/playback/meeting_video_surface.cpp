/*
 * Paints the newest picture of a video output and tells that output how large its pictures should
 * be. Each new frame triggers a repaint, while showing, hiding and resizing send a new size
 * request. The output is held by a guarded pointer, so one that is destroyed leaves a black
 * surface.
 */
#include "vorlen_client/screens/review/playback/meeting_video_surface.h"

#include "vorlen_client/services/playback/video_output.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlen {

MeetingVideoSurface::MeetingVideoSurface(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("meetingVideoSurface"));
}

void MeetingVideoSurface::setOutput(VideoOutput* output)
{
    if (output == m_output)
        return;
    // The old output is cut off and asked for no pictures before the new one takes its place.
    disconnect(m_frames);
    if (m_output)
        m_output->setFrameSize({});
    m_output = output;
    if (m_output)
        m_frames = connect(m_output, &VideoOutput::frameChanged, this, qOverload<>(&QWidget::update));
    requestFrameSize();
    // Repaints at once, so the old output's picture does not stay until a new frame comes.
    update();
}

VideoOutput* MeetingVideoSurface::output() const
{
    return m_output;
}

void MeetingVideoSurface::requestFrameSize()
{
    if (!m_output)
        return;
    // At 240 x 135 and a pixel ratio of 2 this asks for 480 x 270.
    m_output->setFrameSize(isVisible() ? (QSizeF(size()) * devicePixelRatioF()).toSize() : QSize());
}

void MeetingVideoSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    requestFrameSize();
}

void MeetingVideoSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    requestFrameSize();
}

void MeetingVideoSurface::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    requestFrameSize();
}

void MeetingVideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(clip, Qt::black);
    const QImage frame = m_output ? m_output->frame() : QImage();
    if (frame.isNull())
        return;
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Until the next picture arrives at the new size, the last one is fitted in.
    QSizeF shown = QSizeF(frame.size()) / devicePixelRatioF();
    shown.scale(QSizeF(size()), Qt::KeepAspectRatio);
    // Centres the fitted picture: a 640 x 480 frame in 240 x 135 becomes 180 x 135, with 30 of
    // black on either side.
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter.drawImage(target, frame);
}

} // namespace vorlen
