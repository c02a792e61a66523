#pragma once

#include "vorlen_client/screens/review/translation/translate_panel.h"

#include <QCoro/QCoroFwd>
#include <QDialog>
#include <QtGlobal>
#include <functional>

namespace vorlen {

// The translation dialog over the review screen. It keeps its own copy of the choices so that it
// shows them at once, and hands every change on to the screen.
class TranslationModalDialog : public QDialog
{
    Q_OBJECT

public:
    struct Callbacks
    {
        std::function<void(QString)> setActiveLocale;
        std::function<void(bool)> setFullTranslatedMode;
        std::function<void(bool)> setShowTranslations;
        // Translates the meeting and reports its own failures; the dialog waits for it.
        std::function<QCoro::Task<void>(QString)> translateMeeting;
    };

    static constexpr int maxWidth = 440;

    TranslationModalDialog(TranslatePanel::Data data, Callbacks callbacks, QWidget* parent = nullptr);

    TranslatePanel* panel() const { return m_panel; }

private:
    void translate(const QString& locale);

    Callbacks m_callbacks;
    TranslatePanel::Data m_data;
    TranslatePanel* m_panel;
};

// Opens the dialog (it deletes itself once closed).
TranslationModalDialog* showTranslationModal(QWidget* parent, TranslatePanel::Data data,
                                             TranslationModalDialog::Callbacks callbacks);

} // namespace vorlen
