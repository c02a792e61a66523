#pragma once

#include "vorlen_client/screens/record/record_screen_state.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace vorlen {

class LeaveRecordingDialog;
class MeetingNotFinishedDialog;
class ProviderContainer;
class RecordCameraArea;
class RecordErrorBanner;
class RecordInputControls;
class RecordMeetingFooter;
class RecordSetupPanel;
class RecordTitleBar;
class Router;
struct RouteMatch;

// The page of "/record" and "/record/:id": title bar, error banner, the idle setup (with the camera
// beside it when the camera is on) or, while recording and finishing, the camera area, and the
// footer. Everything shown follows RecordScreenState in place.
class RecordScreen : public QWidget
{
public:
    RecordScreen(ProviderContainer& container, Router& router, RecordScreenState::Inputs inputs,
                 QWidget* parent = nullptr);
    ~RecordScreen() override;

    // The route's meeting id and extra value: a RecordSettings, the boolean true (camera on), or
    // UploadSavedRecordingRequest (with an id only).
    static RecordScreenState::Inputs inputsFor(const RouteMatch& match);

    RecordScreenState* state() const { return m_state; }
    RecordTitleBar* titleBar() const { return m_titleBar; }
    RecordErrorBanner* errorBanner() const { return m_errorBanner; }
    RecordSetupPanel* setupPanel() const { return m_setupPanel; }
    RecordInputControls* inputControls() const { return m_inputControls; }
    // Beside the setup while the camera switch is on; the framed one while recording or finishing.
    RecordCameraArea* setupCameraArea() const { return m_setupCamera; }
    RecordCameraArea* cameraArea() const { return m_camera; }
    RecordMeetingFooter* footer() const { return m_footer; }
    // While open.
    MeetingNotFinishedDialog* failureDialog() const;
    LeaveRecordingDialog* leaveDialog() const;
    // The setup page or the camera page.
    QWidget* currentMainPage() const;

private:
    void sync();
    void syncLevels();
    void syncFolders();
    void requestClose();
    QCoro::Task<void> confirmLeave();
    QCoro::Task<void> showFailure(QString text);

    ProviderContainer& m_container;
    Router& m_router;
    RecordScreenState* m_state;
    RecordTitleBar* m_titleBar;
    RecordErrorBanner* m_errorBanner;
    QStackedWidget* m_main;
    QWidget* m_setupPage;
    QScrollArea* m_setupScroll;
    RecordSetupPanel* m_setupPanel;
    RecordInputControls* m_inputControls;
    RecordCameraArea* m_setupCamera;
    RecordCameraArea* m_camera;
    RecordMeetingFooter* m_footer;
    QPointer<MeetingNotFinishedDialog> m_failureDialog;
    QPointer<LeaveRecordingDialog> m_leaveDialog;
};

} // namespace vorlen
