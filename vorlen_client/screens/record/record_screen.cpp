/*
 * Builds the recording page and keeps its widgets in step with RecordScreenState, which holds the
 * data and runs the take. Widgets pass the user's actions to the state; the state answers with
 * signals, and sync(), syncLevels() and syncFolders() copy its values back into the widgets. The
 * widgets make no decision about the take themselves. Closing goes through requestClose(), which
 * asks first when the state wants that. The two dialogs are opened from coroutines, so the event
 * loop, and with it the take, carries on behind them.
 */
#include "vorlen_client/screens/record/record_screen.h"

#include "vorlen_client/framework/owned_task.h"
#include "vorlen_client/framework/provider_container.h"
#include "vorlen_client/framework/router/route_match.h"
#include "vorlen_client/framework/router/router.h"
#include "vorlen_client/library/meetings_provider.h"
#include "vorlen_client/screens/record/leave_recording_dialog.h"
#include "vorlen_client/screens/record/meeting_not_finished_dialog.h"
#include "vorlen_client/screens/record/views/record_camera_area.h"
#include "vorlen_client/screens/record/views/record_error_banner.h"
#include "vorlen_client/screens/record/views/record_footer_mode.h"
#include "vorlen_client/screens/record/views/record_input_controls.h"
#include "vorlen_client/screens/record/views/record_meeting_footer.h"
#include "vorlen_client/screens/record/views/record_setup_panel.h"
#include "vorlen_client/screens/record/views/record_title_bar.h"
#include "vorlen_client/services/recording_control/recording_control.h"
#include "vorlen_client/widgets/dialog_finished.h"
#include "vorlen_models/folder.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vorlen {

namespace {

constexpr int kPageMargin = 16;
constexpr int kSetupGap = 10;
constexpr int kCameraGap = 12;
constexpr int kControlsStretch = 11;
constexpr int kCameraStretch = 9;

} // namespace

// The route's extra value is a std::any, and the pointer form of any_cast gives null for another
// type, so the kinds are tried in turn and at most one applies. A request to upload a saved
// recording counts only with a meeting id, since the kept files are looked up by it; without one
// the page opens as a normal setup.
RecordScreenState::Inputs RecordScreen::inputsFor(const RouteMatch& match)
{
    RecordScreenState::Inputs inputs;
    const QString id = match.parameter(QStringLiteral("id"));
    if (!id.isEmpty())
        inputs.meetingId = id;
    if (const auto* settings = std::any_cast<RecordSettings>(&match.extra))
        inputs.settings = *settings;
    else if (const auto* withCamera = std::any_cast<bool>(&match.extra))
        inputs.startWithCamera = *withCamera;
    else if (std::any_cast<UploadSavedRecordingRequest>(&match.extra) && inputs.meetingId)
        inputs.uploadSavedRecording = true;
    return inputs;
}

// The widgets are created without a parent and get one when the layouts, the stack and the scroll
// area take them in. The state is a child of the screen, so it lives until the screen's QObject
// part is destroyed.
RecordScreen::RecordScreen(ProviderContainer& container, Router& router, RecordScreenState::Inputs inputs,
                           QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router),
      m_state(new RecordScreenState(container, std::move(inputs), this)), m_titleBar(new RecordTitleBar),
      m_errorBanner(new RecordErrorBanner), m_main(new QStackedWidget), m_setupPage(new QWidget),
      m_setupScroll(new QScrollArea), m_setupPanel(new RecordSetupPanel),
      m_inputControls(new RecordInputControls), m_setupCamera(new RecordCameraArea),
      m_camera(new RecordCameraArea), m_footer(new RecordMeetingFooter)
{
    setObjectName(QStringLiteral("recordScreen"));
    m_main->setObjectName(QStringLiteral("recordMainArea"));
    m_setupPage->setObjectName(QStringLiteral("recordSetupPage"));
    m_camera->setObjectName(QStringLiteral("recordCameraArea"));
    m_setupCamera->setObjectName(QStringLiteral("recordSetupCameraArea"));
    m_setupCamera->setBare(true);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_titleBar);
    auto* banner = new QVBoxLayout;
    banner->setContentsMargins(kPageMargin, 0, kPageMargin, 0);
    banner->addWidget(m_errorBanner);
    page->addLayout(banner);

    // The setup: the controls, scrollable, and the bare camera beside them while it is on.
    auto* controls = new QWidget;
    auto* controlsColumn = new QVBoxLayout(controls);
    controlsColumn->setContentsMargins(0, 0, 0, 0);
    controlsColumn->setSpacing(kSetupGap);
    controlsColumn->addWidget(m_setupPanel);
    controlsColumn->addWidget(m_inputControls);
    controlsColumn->addStretch();
    m_setupScroll->setObjectName(QStringLiteral("recordSetupScroll"));
    m_setupScroll->setWidgetResizable(true);
    m_setupScroll->setFrameShape(QFrame::NoFrame);
    m_setupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_setupScroll->setWidget(controls);
    auto* setupRow = new QHBoxLayout(m_setupPage);
    setupRow->setContentsMargins(0, 0, 0, 0);
    setupRow->setSpacing(kCameraGap);
    setupRow->addWidget(m_setupScroll, kControlsStretch);
    setupRow->addWidget(m_setupCamera, kCameraStretch);
    // The first page added to a QStackedWidget becomes the current one, so the setup shows until
    // sync() chooses.
    m_main->addWidget(m_setupPage);
    m_main->addWidget(m_camera);
    auto* mainBox = new QVBoxLayout;
    mainBox->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    mainBox->addWidget(m_main);
    page->addLayout(mainBox, 1);
    page->addWidget(m_footer);

    // QLineEdit emits textEdited for the user's typing but not for setText, so filling in the
    // initial name does not start the state's delayed save.
    m_setupPanel->nameEdit()->setText(m_state->meetingName());
    connect(m_setupPanel->nameEdit(), &QLineEdit::textEdited, m_state, &RecordScreenState::setMeetingName);
    // The state may refuse a change (while recording): showing its value again keeps the control true.
    connect(m_setupPanel, &RecordSetupPanel::folderChanged, m_state, [this](std::optional<QString> folderId) {
        m_state->onFolderChanged(std::move(folderId));
        sync();
    });
    connect(m_setupPanel, &RecordSetupPanel::includeCameraChanged, m_state, [this](bool include) {
        m_state->onIncludeCameraChanged(include);
        sync();
    });
    connect(m_setupPanel, &RecordSetupPanel::includeSystemAudioChanged, m_state, [this](bool include) {
        m_state->onIncludeSystemAudioChanged(include);
        sync();
    });
    connect(m_inputControls, &RecordInputControls::deviceChosen, m_state,
            [this](const AudioInputDevice& device) { m_state->selectInputDevice(device); });
    // Both camera areas show the same camera, so "try again" in either leads to the same call. The
    // state ignores it while a take runs or finishes.
    connect(m_setupCamera, &RecordCameraArea::tryAgainRequested, m_state, &RecordScreenState::startCamera);
    connect(m_camera, &RecordCameraArea::tryAgainRequested, m_state, &RecordScreenState::startCamera);
    connect(m_footer, &RecordMeetingFooter::startRequested, m_state, &RecordScreenState::start);
    connect(m_footer, &RecordMeetingFooter::pauseToggled, m_state, &RecordScreenState::togglePause);
    connect(m_footer, &RecordMeetingFooter::stopRequested, m_state, &RecordScreenState::stop);
    connect(m_titleBar, &RecordTitleBar::closeRequested, this, &RecordScreen::requestClose);

    // Levels and the clock have signals of their own because they change many times during a take;
    // they refresh just the meters or the time instead of the whole page.
    connect(m_state, &RecordScreenState::changed, this, &RecordScreen::sync);
    connect(m_state, &RecordScreenState::levelChanged, this, &RecordScreen::syncLevels);
    connect(m_state, &RecordScreenState::elapsedChanged, this,
            [this] { m_footer->setElapsedMs(m_state->elapsedMs()); });
    connect(m_state, &RecordScreenState::navigateHome, this,
            [this] { m_router.replace(QStringLiteral("/")); });
    // The state awaits the task returned here, so its failure flow stays in the finishing phase
    // until the user has closed the dialog.
    m_state->setFailureDialog([this](QString text) { return showFailure(std::move(text)); });

    // The folders may already be loaded, in which case no change signal would follow, so the list
    // is also read once by hand.
    auto& folders = m_container.read(foldersProvider);
    connect(&folders, &ProviderNode::changed, this, &RecordScreen::syncFolders);
    syncFolders();
    sync();
    syncLevels();
    // This has to come after the connections and the first sync: initialize() changes phase and
    // emits changed at once, and may go straight to uploading a saved recording.
    m_state->initialize();
    // The tray, the command line and the shortcuts drive this screen's take while it is open; the
    // control lets it go when it is destroyed (the container may be going too, the control first).
    m_container.read(recordingControlProvider).registerTake(m_state);
}

RecordScreen::~RecordScreen() = default;

// Null when no dialog is open: the dialog deletes itself on closing, and the QPointer clears with
// it.
MeetingNotFinishedDialog* RecordScreen::failureDialog() const
{
    return m_failureDialog;
}

LeaveRecordingDialog* RecordScreen::leaveDialog() const
{
    return m_leaveDialog;
}

QWidget* RecordScreen::currentMainPage() const
{
    return m_main->currentWidget();
}

// Copies the whole state into the widgets without comparing old and new, so it can run at any
// moment and in any phase. A new value shown on the page belongs here, or it will go stale after
// the next change.
void RecordScreen::sync()
{
    const RecordScreenState& s = *m_state;
    // Stopping is tested first. What is neither stopping nor recording counts as idle, so the
    // setup page stays up while devices are listed and while the meeting is being created.
    const RecordFooterMode mode = s.isStopping()    ? RecordFooterMode::processing
                                  : s.isRecording() ? RecordFooterMode::recording
                                                    : RecordFooterMode::idle;
    m_titleBar->setCloseVisible(!s.isStopping());
    // While finishing, the banner is hidden and the footer tells the progress; the message itself
    // stays in the state and appears when the phase ends.
    m_errorBanner->setMessage(s.isStopping() ? std::nullopt : s.errorMessage());
    m_main->setCurrentWidget(mode == RecordFooterMode::idle ? m_setupPage : m_camera);

    m_setupPanel->setIncludeCamera(s.includeCamera());
    m_setupPanel->setIncludeSystemAudio(s.includeSystemAudio());
    m_setupPanel->setSelectedFolder(s.folderId());
    m_setupPanel->setEnabled(mode == RecordFooterMode::idle);
    m_inputControls->setLoading(s.isLoadingDevices());
    m_inputControls->setDevices(s.inputDevices(), s.selectedDeviceId());
    m_setupCamera->setVisible(s.includeCamera());
    // Both areas follow the same controller although the stack shows one page at a time, so
    // switching pages at the start of a take needs no handover.
    for (RecordCameraArea* area : {m_setupCamera, m_camera}) {
        area->setController(s.cameraController());
        area->setCameraState(s.includeCamera(), s.isCameraStarting(), s.cameraMessage(), s.isRecording());
    }

    m_footer->setMode(mode);
    m_footer->setPaused(s.isPaused());
    m_footer->setCanStart(s.canStart());
    m_footer->setElapsedMs(s.elapsedMs());
    m_footer->setStatus(s.footerStatus());
}

void RecordScreen::syncLevels()
{
    const RecordScreenState& s = *m_state;
    m_footer->setLevel(s.inputLevel());
    m_inputControls->setLevel(s.inputLevel());
    // No level at all is passed on as "none", which is different from a peak of 0.0: the first
    // means that meeting audio is not being captured, the second that it is captured and silent.
    const std::optional<double> meeting =
        s.systemAudioLevel() ? std::optional<double>(s.systemAudioLevel()->peak) : std::nullopt;
    m_footer->setMeetingAudioLevel(meeting);
    m_inputControls->setMeetingAudioLevel(meeting);
}

// Until the folders have loaded there is no value and the panel gets an empty list. The selection
// is set again after the list, because the chosen folder may only now be among the entries.
void RecordScreen::syncFolders()
{
    const AsyncValue<QList<Folder>>& folders = m_container.read(foldersProvider).state();
    m_setupPanel->setFolders(folders.value.value_or(QList<Folder>{}));
    m_setupPanel->setSelectedFolder(m_state->folderId());
}

// Three outcomes: ignored while finishing, a question when the state asks for one, otherwise
// straight home.
void RecordScreen::requestClose()
{
    if (m_state->isStopping())
        return;
    if (m_state->closeNeedsConfirmation()) {
        // A second close request while the question is open does nothing, so two dialogs cannot
        // stack up.
        if (!m_leaveDialog)
            runOwned(this, confirmLeave());
        return;
    }
    m_router.replace(QStringLiteral("/"));
}

QCoro::Task<void> RecordScreen::confirmLeave()
{
    auto* dialog = new LeaveRecordingDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_leaveDialog = dialog;
    // open() returns at once, unlike exec(), so no nested event loop runs while the user decides.
    dialog->open();
    const std::optional<int> result = co_await whileAlive(this, dialogFinished(dialog));
    // Just an explicit accept leaves. Cancel and a dialog that ended without a result both let the
    // recording go on.
    if (result == QDialog::Accepted)
        m_state->leave();
}

QCoro::Task<void> RecordScreen::showFailure(QString text)
{
    // The text is taken by value, so it lives in the coroutine's own frame and does not depend on
    // the caller.
    auto* dialog = new MeetingNotFinishedDialog(text, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_failureDialog = dialog;
    dialog->open();
    // Nothing of the screen is touched after the wait: it may be gone.
    co_await dialogFinished(dialog);
}

} // namespace vorlen
