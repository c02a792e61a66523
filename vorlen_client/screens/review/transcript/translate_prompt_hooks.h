#pragma once

#include <QCoroFwd>
#include <QString>
#include <functional>
#include <optional>

namespace vorlen {

// What the transcript's translate prompt needs from the screen that hosts it.
struct TranslatePromptHooks
{
    // Opens the language sheet with a language preselected; none when closed without a choice.
    std::function<QCoro::Task<std::optional<QString>>(QString currentLanguage)> pickLanguage;
    // The display name of a language code; none when the table does not know it.
    std::function<std::optional<QString>(QString code)> localeName;
    // Translates one segment into a language.
    std::function<QCoro::Task<void>(QString segmentId, QString locale)> translate;
    // A transient message at the bottom of the window.
    std::function<void(QString)> showMessage;
};

} // namespace vorlen
