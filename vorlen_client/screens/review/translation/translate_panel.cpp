/*
 * Lays out the translation controls and fills them from one Data value. setData() stores that
 * value and refresh() writes it to the widgets. What the user does goes the other way, out through
 * the callbacks; the panel does not alter m_data itself, so a choice enters the data only when the
 * owner calls setData() again. The switches also signal changes made by refresh(), which is why
 * m_updating is raised while it writes.
 */
#include "vorlen_client/screens/review/translation/translate_panel.h"

#include "vorlen_client/l10n/vorlen_l10n.h"
#include "vorlen_client/theme/current_colors.h"
#include "vorlen_client/theme/vorlen_text_theme.h"
#include "vorlen_client/screens/review/translation/translated_badge_delegate.h"
#include "vorlen_client/screens/review/translation/vorlen_locale.h"
#include "vorlen_client/widgets/busy_spinner.h"
#include "vorlen_client/widgets/flow_layout.h"
#include "vorlen_client/widgets/form_column.h"
#include "vorlen_client/widgets/language_change.h"
#include "vorlen_client/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorlen {

// The flow layout is built on m_chipRow, so m_chipRow has to stay declared before m_chips in the
// class: members are initialised in the order of their declaration. The other widgets start
// without a parent and get one when they are added to a layout.
TranslatePanel::TranslatePanel(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_source(new QLabel), m_translateTo(new QLabel),
      m_picker(new QComboBox), m_chipRow(new QWidget), m_chips(new FlowLayout(8, 8, m_chipRow)),
      m_translate(new QPushButton), m_spinner(new BusySpinner(16)), m_full(new ToggleSwitch),
      m_show(new ToggleSwitch), m_hint(new QLabel)
{
    setObjectName(QStringLiteral("translatePanel"));
    m_source->setObjectName(QStringLiteral("translateSource"));
    m_source->setFont(VorlenTextTheme::caption({}).font());
    setThemeRole(m_source, "muted");
    m_translateTo->setBuddy(m_picker);
    m_picker->setObjectName(QStringLiteral("translateLocalePicker"));
    m_picker->setItemDelegate(new TranslatedBadgeDelegate(m_picker));
    // The code is stored as the item's user data, where refresh() and the activated handler read
    // it back.
    for (const VorlenLocale& locale : vorlenLocales())
        m_picker->addItem(locale.name, locale.code);
    m_translate->setObjectName(QStringLiteral("translateMeetingButton"));
    setThemeRole(m_translate, "filled");
    // A layout inside the button keeps the spinner centred on it, in the place of the text that
    // refresh() blanks while busy.
    auto* spinnerRow = new QHBoxLayout(m_translate);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    m_full->setObjectName(QStringLiteral("fullTranslationSwitch"));
    m_show->setObjectName(QStringLiteral("showTranslationsSwitch"));
    m_hint->setObjectName(QStringLiteral("translateHint"));
    m_hint->setWordWrap(true);
    setThemeRole(m_hint, "muted");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_source);
    layout->addWidget(m_translateTo);
    layout->addWidget(m_picker);
    layout->addWidget(m_chipRow);
    layout->addWidget(m_translate);
    layout->addWidget(m_full);
    layout->addWidget(m_show);
    layout->addWidget(m_hint);

    // activated comes only from a choice by the user and not from setCurrentIndex(), so no check
    // of m_updating is needed here.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (m_callbacks.onLocaleChanged)
            m_callbacks.onLocaleChanged(m_picker->itemData(index).toString());
    });
    connect(m_translate, &QPushButton::clicked, this, [this] {
        // Passes the locale from m_data and not the picker's item, so that a locale the list
        // lacks, where no item is selected, can be translated into as well.
        if (!m_data.busy && m_callbacks.onTranslate)
            m_callbacks.onTranslate(m_data.activeLocale);
    });
    // toggled fires for setChecked() too. Without the check, a setData() that changes the switch
    // would come back to the owner as if the user had pressed it.
    connect(m_full, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_updating && m_callbacks.onFullTranslationChanged)
            m_callbacks.onFullTranslationChanged(on);
    });
    connect(m_show, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_updating && m_callbacks.onShowTranslationsChanged)
            m_callbacks.onShowTranslationsChanged(on);
    });
    relabelOnLanguageChange(this, [this] { refresh(); });
}

// Reads the chips from the widget tree, so there is no second list to keep in step with refresh().
QList<QPushButton*> TranslatePanel::chips() const
{
    return m_chipRow->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
}

void TranslatePanel::setData(const Data& data)
{
    m_data = data;
    refresh();
}

// Writes all controls anew from m_data, which lets it serve both new data and a change of the
// app's language.
void TranslatePanel::refresh()
{
    const VorlenL10n texts = l10n();
    m_updating = true;
    const bool isSource = isSourceLocale(m_data.activeLocale, m_data.sourceLanguage);

    m_source->setVisible(m_data.sourceLanguage.has_value());
    m_source->setText(texts.translateSourceLabel(m_data.sourceLanguage.value_or(QString()).toUpper()));
    m_translateTo->setText(texts.translateTo());

    QStringList distinct;
    // Repeats that differ only in case are dropped and the first spelling stays: "de", "DE", "fr"
    // become "de", "fr".
    for (const QString& locale : m_data.translatedLocales) {
        if (!distinct.contains(locale, Qt::CaseInsensitive))
            distinct.append(locale);
    }
    for (int i = 0; i < m_picker->count(); ++i) {
        const bool translated = distinct.contains(m_picker->itemData(i).toString(), Qt::CaseInsensitive);
        // Items without a translation get an empty value, which removes a badge left from earlier
        // data.
        m_picker->setItemData(i, translated ? texts.translated() : QVariant(),
                              TranslatedBadgeDelegate::badgeRole);
    }
    // The list's codes are in lower case and findData() matches case, so "DE" is found only once
    // lowered. A code the list lacks gives -1, and with that index the combo box shows its
    // placeholder.
    const int active = m_picker->findData(m_data.activeLocale.toLower());
    // A locale outside the list shows as its label, selected, without joining the list.
    m_picker->setPlaceholderText(vorlenLocaleLabel(m_data.activeLocale));
    m_picker->setCurrentIndex(active);

    m_chips->clear();
    for (const QString& locale : distinct) {
        auto* chip = new QPushButton(vorlenLocaleLabel(locale));
        chip->setObjectName(QStringLiteral("translatedLocaleChip"));
        setThemeRole(chip, "chip");
        chip->setCheckable(true);
        chip->setChecked(locale.compare(m_data.activeLocale, Qt::CaseInsensitive) == 0);
        // The chip keeps its own copy of the locale, as the loop's list is gone by the time it is
        // clicked.
        connect(chip, &QPushButton::clicked, this, [this, locale] {
            if (m_callbacks.onLocaleChanged)
                m_callbacks.onLocaleChanged(locale);
        });
        m_chips->addWidget(chip);
    }
    m_chipRow->setVisible(!distinct.isEmpty());

    m_spinner->setVisible(m_data.busy);
    m_translate->setText(m_data.busy ? QString()
                                     : texts.translateMeetingTo(vorlenLocaleLabel(m_data.activeLocale)));
    // The accessible name keeps the full text, because the visible one is empty while busy.
    m_translate->setAccessibleName(texts.translateMeetingTo(vorlenLocaleLabel(m_data.activeLocale)));
    m_translate->setEnabled(!m_data.busy && !isSource);

    m_full->setLabel(texts.fullTranslation());
    m_full->setChecked(m_data.fullTranslation);
    m_full->setEnabled(!isSource);
    m_show->setLabel(texts.showTranslations());
    m_show->setChecked(m_data.showTranslations);
    m_hint->setText(isSource ? texts.translateSourceLocaleHint() : texts.translateHintDesktop());
    // Lowered only after both switches are set, so that neither reports its new value as a user's
    // choice.
    m_updating = false;
}

} // namespace vorlen
