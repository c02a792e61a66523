/*
 * Shows the live camera picture or, in its place, a column with an icon or spinner, a caption and
 * a retry button. setController and setCameraState store what they are given and call refresh,
 * which chooses between the two and keeps the choice in m_previewShown. Frames come in by signal
 * to onFrame, which mostly just repaints. paintEvent then draws the frame, or the box behind the
 * column.
 */
#include "vorlen_client/screens/record/views/record_camera_area.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/services/camera/camera_controller.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_scale.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/material_icon.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr qreal kBoxRadius = 16;

} // namespace

RecordCameraArea::RecordCameraArea(QWidget* parent)
    : QWidget(parent), m_column(new QWidget(this)), m_spinner(new BusySpinner(spinnerSize)),
      m_icon(makeMaterialIconLabel(QStringLiteral("mic"), iconSize)), m_caption(new QLabel),
      m_tryAgain(new QPushButton)
{
    setObjectName(QStringLiteral("recordCameraArea"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_column->setObjectName(QStringLiteral("cameraPlaceholder"));
    m_spinner->setObjectName(QStringLiteral("cameraSpinner"));
    m_icon->setObjectName(QStringLiteral("cameraIcon"));
    setThemeRole(m_icon, "muted");
    m_caption->setObjectName(QStringLiteral("cameraCaption"));
    m_caption->setFont(vorlenTextScaleStyle(VorlenTextScaleRole::bodyMedium, currentVorlenColors()).font());
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    setThemeRole(m_caption, "muted");
    m_tryAgain->setObjectName(QStringLiteral("tryCameraAgainButton"));
    setThemeRole(m_tryAgain, "text");
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    connect(m_tryAgain, &QPushButton::clicked, this, &RecordCameraArea::tryAgainRequested);

    // The widgets made without a parent are taken over by m_column through this layout; the equal
    // stretches above and below keep them centred vertically.
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_caption);
    column->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_column);

    relabelOnLanguageChange(this, [this] {
        m_tryAgain->setText(l10n().tryCameraAgain());
        refresh();
    });
}

void RecordCameraArea::setBare(bool bare)
{
    if (bare == m_bare)
        return;
    m_bare = bare;
    update();
}

void RecordCameraArea::setController(CameraController* controller)
{
    if (controller == m_controller)
        return;
    // The old controller is cut off first, so its frames no longer arrive here. Disconnecting a
    // connection that was never made does nothing.
    disconnect(m_frameConnection);
    disconnect(m_goneConnection);
    m_controller = controller;
    if (controller) {
        m_frameConnection =
            connect(controller, &CameraController::previewFrameChanged, this, &RecordCameraArea::onFrame);
        // When the controller is deleted, the choice between picture and placeholder is made
        // again.
        m_goneConnection = connect(controller, &QObject::destroyed, this, &RecordCameraArea::refresh);
    }
    refresh();
}

// The message gives way to the starting caption, and `recording` affects only the retry button.
void RecordCameraArea::setCameraState(bool cameraSwitchOn, bool starting,
                                      const std::optional<QString>& message, bool recording)
{
    m_switchOn = cameraSwitchOn;
    m_starting = starting;
    m_message = message;
    m_recording = recording;
    refresh();
}

bool RecordCameraArea::showsPreview() const
{
    // Having a controller is not enough: until it is initialized the placeholder stays.
    return m_controller && m_controller->isInitialized();
}

QRectF RecordCameraArea::previewRect() const
{
    if (!m_controller || width() <= 0 || height() <= 0)
        return {};
    // The 16:9 fallback also keeps the division below from meeting a zero.
    const double aspect = m_controller->aspectRatio() > 0 ? m_controller->aspectRatio() : 16.0 / 9.0;
    qreal w = width();
    qreal h = w / aspect;
    // Fits the picture inside the widget, centred. For 800 x 300 at 16:9, full width would need a
    // height of 450, so the height becomes 300, the width about 533 and the left margin about 133.
    if (h > height()) {
        h = height();
        w = h * aspect;
    }
    return {(width() - w) / 2.0, (height() - h) / 2.0, w, h};
}

// A mismatch with m_previewShown means the column must be hidden or shown, which only refresh()
// does. Otherwise just the picture's area is repainted, rounded outwards so that partly covered
// edge pixels are included.
void RecordCameraArea::onFrame()
{
    // A frame only repaints, unless it is the first sign that the camera is open.
    if (showsPreview() != m_previewShown)
        refresh();
    else
        update(previewRect().toAlignedRect());
}

void RecordCameraArea::refresh()
{
    m_previewShown = showsPreview();
    m_column->setVisible(!m_previewShown);
    if (!m_previewShown) {
        // The first match wins: starting, then the message, then the state of the switch. An old
        // message therefore stays hidden while the camera starts.
        const QString captionText = m_starting   ? QStringLiteral("Starting camera…")
                                    : m_message  ? *m_message
                                    : m_switchOn ? QStringLiteral("Camera preview will appear here")
                                                 : QStringLiteral("Audio only — camera is off");
        m_caption->setText(captionText);
        m_spinner->setVisible(m_starting);
        m_icon->setVisible(!m_starting);
        m_icon->setText(m_switchOn ? QStringLiteral("videocam_off") : QStringLiteral("mic"));
        // A retry is offered only with the switch on, no start under way, no controller held and
        // no recording running.
        m_tryAgain->setVisible(!m_recording && m_switchOn && !m_starting && !m_controller);
    }
    update();
}

void RecordCameraArea::paintEvent(QPaintEvent*)
{
    const VorlenColors& colors = currentVorlenColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pointer is tested as well, because m_previewShown only tells what held at the last
    // refresh().
    if (m_previewShown && m_controller) {
        const QRectF target = previewRect();
        QPainterPath rounded;
        rounded.addRoundedRect(target, previewRadius, previewRadius);
        // The clip rounds the corners of the frame and of the plain fill alike.
        painter.setClipPath(rounded);
        const QImage frame = m_controller->previewFrame();
        // The camera is open but has no frame yet, so the same area is filled with a plain colour.
        if (frame.isNull()) {
            painter.fillRect(target, colors.surface());
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frame is stretched to the target, so its proportions hold only as far as
        // aspectRatio() matches the image.
        painter.drawImage(target, frame);
        return;
    }
    // Bare, the column stands without a box behind it.
    if (m_bare)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface());
    painter.drawRoundedRect(QRectF(rect()), kBoxRadius, kBoxRadius);
}

} // namespace vorlen
