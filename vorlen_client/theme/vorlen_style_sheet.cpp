/*
 * Builds the app's style sheet from a table of rules whose colours are written as {role} tokens.
 * buildVorlenStyleSheet first makes a list of tokens with their CSS values, one for each palette
 * role plus cardBorder, errorContainer and onDanger, which depend on the theme mode. It then joins
 * the rules in table order and replaces each token in the whole text. Nothing is kept between
 * calls, so a changed palette or mode needs a new call, and the caller has to apply the returned
 * text.
 */
#include "vorlen_client/theme/vorlen_style_sheet.h"

#include "vorlen_client/theme/theme_mode.h"
#include "vorlen_client/theme/vorlen_colors.h"

#include <QList>
#include <QPair>

namespace vorlen {
namespace {

// Rules for the same widget add up property by property. The focused input rule, for example, sets
// only border and padding, so the colours of the plain rule stay; its 2px border and 7px padding
// add up to the same 9px as 1px and 8px before, so the text does not move on focus.
struct Rule
{
    // Selectors with [vorlenRole=...] match a dynamic property of the widget. Qt evaluates it when
    // the widget is polished, so changing the property later has no visible effect until the style
    // is unpolished and polished again.
    const char* selector;
    // A token must be spelt exactly like a role name or one of the three extra tokens, without
    // spaces inside the braces. An unknown one is not replaced and stays in the sheet as it is.
    const char* declarations; // {role} stands for a palette colour
};

// Order matters where specificity ties: variants come after the plain widget rules they override.
constexpr Rule kRules[] = {
    {"QDialog, QMessageBox", "background: {surfaceRaised}; color: {textPrimary};"},
    {"QLabel[vorlenRole=\"dialogTitle\"]", "font-size: 20px; font-weight: 600; color: {textPrimary};"},
    {"QLabel[vorlenRole=\"dialogContent\"]", "font-size: 15px; color: {textMuted};"},
    {"QWidget[vorlenRole=\"appBar\"]", "background: {background}; min-height: 56px; max-height: 56px;"},
    {"QLabel[vorlenRole=\"appBarTitle\"]", "font-size: 17px; font-weight: 600; color: {textPrimary};"},
    {"QFrame[vorlenRole=\"card\"]",
     "background: {surfaceRaised}; border: 1px solid {cardBorder}; border-radius: 12px;"},
    {"QFrame[vorlenRole=\"snackBar\"]", "background: {surfaceRaised}; border: none; border-radius: 8px;"},
    {"QFrame[vorlenRole=\"snackBar\"] QLabel", "font-size: 14px; color: {textPrimary};"},
    {"QMenu", "background: {surfaceRaised}; color: {textPrimary}; border: 1px solid {border}; "
              "border-radius: 12px; padding: 6px;"},
    {"QMenu::item", "background: transparent; padding: 8px 16px; border-radius: 8px;"},
    {"QMenu::item:selected", "background: {accentSoft};"},
    {"QMenu::item:disabled", "color: {textMuted};"},
    {"QMenu::separator", "height: 1px; background: {border}; margin: 4px 8px;"},
    {"QToolTip", "background: {surfaceRaised}; color: {textPrimary}; border: 1px solid {border}; "
                 "border-radius: 6px; padding: 4px 8px;"},

    // Inputs: filled with surface, outlined in border, accent outline while focused.
    {"QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QAbstractSpinBox",
     "background: {surface}; color: {textPrimary}; border: 1px solid {border}; border-radius: 8px; "
     "padding: 8px 12px; selection-background-color: {accent}; selection-color: {onAccent};"},
    {"QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QAbstractSpinBox:focus",
     "border: 2px solid {accent}; padding: 7px 11px;"},
    {"QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled, "
     "QAbstractSpinBox:disabled",
     "color: {textMuted};"},
    {"QComboBox QAbstractItemView",
     "background: {surfaceRaised}; color: {textPrimary}; border: 1px solid {border}; "
     "selection-background-color: {accentSoft}; selection-color: {textPrimary};"},
    {"QLabel[vorlenRole=\"fieldLabel\"]", "font-size: 14px; color: {textMuted};"},
    {"QLabel[vorlenRole=\"muted\"]", "color: {textMuted};"},
    {"QLabel[vorlenRole=\"error\"]", "color: {danger};"},
    {"QLabel[vorlenRole=\"pill\"]", "background: {surface}; color: {textPrimary}; border-radius: 12px; "
                                     "padding: 4px 10px; font-size: 12px; font-weight: 500;"},
    {"QFrame[vorlenRole=\"chatUser\"]", "background: {surface}; border: 1px solid {border}; border-radius: 12px;"},
    {"QFrame[vorlenRole=\"chatAssistant\"]",
     "background: {background}; border: 1px solid {border}; border-radius: 12px;"},
    {"QLabel[vorlenRole=\"chatAuthor\"]", "color: {accent}; font-weight: 600; border: none;"},
    {"QFrame[vorlenRole=\"chatInputBar\"]", "border: none; border-top: 1px solid {border};"},
    {"QFrame[vorlenRole=\"errorCard\"]", "background: {errorContainer}; border: none; border-radius: 12px;"},

    // Buttons: outlined unless a variant says otherwise.
    {"QPushButton", "background: transparent; color: {textPrimary}; border: 2px solid {border}; "
                    "border-radius: 8px; min-height: 40px; padding: 0px 16px;"},
    {"QPushButton:hover", "background: {surface};"},
    {"QPushButton:focus", "border-color: {accent};"},
    {"QPushButton:disabled", "color: {textMuted};"},
    {"QPushButton[vorlenRole=\"primary\"]",
     "background: {accent}; color: {onAccent}; border: none; border-radius: 12px; min-height: 48px; "
     "padding: 0px 20px; font-size: 15px; font-weight: 600;"},
    {"QPushButton[vorlenRole=\"filled\"]", "background: {accent}; color: {onAccent}; border: none; "
                                           "border-radius: 8px; min-height: 40px; padding: 0px 16px;"},
    {"QPushButton[vorlenRole=\"destructive\"]", "background: {danger}; color: {onDanger}; border: none; "
                                                "border-radius: 8px; min-height: 40px; padding: 0px 16px;"},
    {"QPushButton[vorlenRole=\"primary\"]:disabled, QPushButton[vorlenRole=\"filled\"]:disabled, "
     "QPushButton[vorlenRole=\"destructive\"]:disabled",
     "background: {border}; color: {textMuted};"},
    {"QPushButton[vorlenRole=\"text\"]",
     "background: transparent; color: {accent}; border: none; min-height: 44px; padding: 0px 12px;"},
    {"QPushButton[vorlenRole=\"text\"]:hover, QPushButton[vorlenRole=\"text\"]:focus",
     "background: {accentSoft};"},
    {"QPushButton[vorlenRole=\"chip\"]",
     "background: {surface}; color: {textPrimary}; border: 1px solid {border}; border-radius: 16px; "
     "min-height: 30px; padding: 0px 12px; font-size: 13px; font-weight: 500;"},
    {"QPushButton[vorlenRole=\"chip\"]:focus", "border-color: {accent};"},
    {"QPushButton[vorlenRole=\"chip\"]:checked", "background: {accentSoft};"},
    {"QToolButton",
     "background: transparent; color: {textPrimary}; border: none; border-radius: 8px; padding: 4px;"},
    {"QToolButton:hover", "background: {surface};"},
    {"QToolButton:focus", "background: {accentSoft};"},

    {"QTabWidget::pane", "border: none; border-top: 1px solid {border};"},
    {"QTabBar::tab", "background: transparent; color: {textMuted}; font-size: 14px; font-weight: 500; "
                     "padding: 10px 16px; border: none; border-bottom: 2px solid transparent;"},
    {"QTabBar::tab:selected", "color: {accent}; font-weight: 600; border-bottom: 2px solid {accent};"},
    {"QSlider::groove:horizontal", "height: 4px; background: {border}; border-radius: 2px;"},
    {"QSlider::sub-page:horizontal", "background: {accent}; border-radius: 2px;"},
    {"QSlider::handle:horizontal",
     "background: {accent}; width: 14px; margin: -5px 0px; border-radius: 7px;"},
    {"QAbstractItemView", "background: transparent; color: {textPrimary}; border: none; outline: none; "
                          "selection-background-color: {accentSoft}; selection-color: {textPrimary};"},
    {"QFrame[frameShape=\"4\"]",
     "border: none; background: {border}; max-height: 1px;"},                            // horizontal divider
    {"QFrame[frameShape=\"5\"]", "border: none; background: {border}; max-width: 1px;"}, // vertical divider
    {"QProgressBar", "background: {surface}; color: {textPrimary}; border: none; border-radius: 4px; "
                     "text-align: center;"},
    {"QProgressBar::chunk", "background: {accent}; border-radius: 4px;"},
    {"QScrollBar:vertical", "background: transparent; width: 10px; margin: 0px;"},
    {"QScrollBar:horizontal", "background: transparent; height: 10px; margin: 0px;"},
    {"QScrollBar::handle", "background: {border}; border-radius: 3px; margin: 2px; min-height: 24px; "
                           "min-width: 24px;"},
    {"QScrollBar::add-line, QScrollBar::sub-line", "width: 0px; height: 0px;"},
    {"QScrollBar::add-page, QScrollBar::sub-page", "background: transparent;"},
};

// Opaque colours become hex, such as #ff5722, and the others rgba with alpha from 0 to 255, as Qt
// style sheets read it, not 0 to 1 as on the web. The dark accentSoft becomes rgba(255, 87, 34,
// 51).
QString cssColor(const QColor& color)
{
    // HexRgb carries no alpha, so it fits only fully opaque colours.
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

QString buildVorlenStyleSheet(const VorlenColors& colors, ThemeMode mode)
{
    QList<QPair<QString, QString>> tokens;
    // The token names come from vorlenColorRoleName, so a role added to the enum, the names and
    // the count gets its token here without further work.
    for (std::size_t i = 0; i < vorlenColorRoleCount; ++i) {
        const auto role = VorlenColorRole(i);
        tokens.append({QLatin1Char('{') + QLatin1String(vorlenColorRoleName(role)) + QLatin1Char('}'),
                       cssColor(colors.color(role))});
    }
    QColor cardBorder = colors.border();
    if (mode == ThemeMode::light) {
        // Halves the border's strength on light cards: an alpha of 255 becomes 127, so #e8eaed is
        // written as rgba(232, 234, 237, 127).
        cardBorder.setAlpha(cardBorder.alpha() / 2);
    }
    tokens.append({QStringLiteral("{cardBorder}"), cssColor(cardBorder)});
    // The error container: the danger colour washed into the page, readable in both themes.
    QColor errorContainer = colors.danger();
    // The danger colour keeps its hue and gets an alpha of about 46 of 255 in dark mode and about
    // 31 in light, which lets the page show through.
    errorContainer.setAlphaF(mode == ThemeMode::dark ? 0.18f : 0.12f);
    tokens.append({QStringLiteral("{errorContainer}"), cssColor(errorContainer)});
    // onDanger is no palette role; the text on destructive buttons is black in dark mode and white
    // in light.
    tokens.append({QStringLiteral("{onDanger}"), cssColor(mode == ThemeMode::dark ? Qt::black : Qt::white)});

    QString sheet;
    // Table order decides ties. QPushButton:hover and the primary variant have equal specificity,
    // so the later primary rule keeps its accent background under the pointer; placed earlier, it
    // would turn to the surface colour on hover.
    for (const Rule& rule : kRules) {
        sheet += QLatin1String(rule.selector) + QLatin1String(" { ") + QLatin1String(rule.declarations) +
                 QLatin1String(" }\n");
    }
    // The closing brace ends each token, so {accent} cannot match inside {accentSoft}. The values
    // contain no braces, so the order of replacement does not matter, and the braces around
    // declarations stay because a space follows them.
    for (const auto& [token, value] : tokens) {
        sheet.replace(token, value);
    }
    return sheet;
}

} // namespace vorlen
