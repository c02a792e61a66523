#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace vorlen {

class BusySpinner;
class CameraController;

// Where the camera preview is: the live picture once a camera is open, otherwise a centred
// column with a spinner or an icon, a caption and, where it can help, "Try camera again".
// Framed, the column sits in a rounded box on the surface colour; bare, it is only centred.
class RecordCameraArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spinnerSize = 28;
    static constexpr int iconSize = 36;
    static constexpr qreal previewRadius = 16;

    explicit RecordCameraArea(QWidget* parent = nullptr);

    void setBare(bool bare);
    bool isBare() const { return m_bare; }
    // None: no live preview. The area does not own the controller.
    void setController(CameraController* controller);
    void setCameraState(bool cameraSwitchOn, bool starting, const std::optional<QString>& message,
                        bool recording);

    bool showsPreview() const;
    // Where the frame is drawn: the largest rectangle of the camera's aspect ratio, centred.
    QRectF previewRect() const;

    BusySpinner* spinner() const { return m_spinner; }
    QLabel* iconLabel() const { return m_icon; }
    QLabel* captionLabel() const { return m_caption; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }

signals:
    void tryAgainRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void onFrame();

    bool m_bare = false;
    bool m_switchOn = false;
    bool m_starting = false;
    std::optional<QString> m_message;
    bool m_recording = false;
    bool m_previewShown = false;
    QPointer<CameraController> m_controller;
    QMetaObject::Connection m_frameConnection;
    QMetaObject::Connection m_goneConnection;

    QWidget* m_column;
    BusySpinner* m_spinner;
    QLabel* m_icon;
    QLabel* m_caption;
    QPushButton* m_tryAgain;
};

} // namespace vorlen
