/*
 * Builds the theme for each mode and checks it in two ways: by reading its palette and colours,
 * and by rendering real widgets and sampling their pixels. A test fills a page with widgets, sets
 * any state such as checked or focused, and only then asks for a pixel, because the first request
 * renders the page and later ones reuse that image. Expected colours that are translucent are
 * first blended over the page background, then compared with a small tolerance.
 */
#include "vorlen_client/theme/vorlen_style_sheet.h"
#include "vorlen_client/theme/vorlen_text_style.h"
#include "vorlen_client/theme/vorlen_theme.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// A page styled by the theme, as the app styles its window.
class ThemedPage
{
public:
    // The palette and auto-fill give the page its background, which shows through translucent
    // widget colours. The layout installs itself on the root widget and is owned by it.
    explicit ThemedPage(const VorlenTheme& theme)
    {
        m_root.setPalette(theme.palette());
        m_root.setAutoFillBackground(true);
        m_root.setStyleSheet(theme.styleSheet());
        m_root.resize(320, 480);
        new QVBoxLayout(&m_root);
    }

    // The new widget belongs to the page and dies with it. The role is set before the widget is
    // first polished, since style sheet rules that select on a property are matched at that time.
    template <typename W> W* add(const char* role = nullptr)
    {
        auto* widget = new W(&m_root);
        if (role) {
            widget->setProperty(vorlenStyleRoleProperty, QString::fromLatin1(role));
        }
        // Leaves room for the fixed sample points the tests use, such as (20, 20).
        widget->setMinimumSize(120, 40);
        m_root.layout()->addWidget(widget);
        return widget;
    }

    // Shown and active, so that focus reaches its widgets.
    bool showActive()
    {
        m_root.show();
        m_root.activateWindow();
        return QTest::qWaitForWindowActive(&m_root);
    }

    // What the widget looks like on the page, at a point of its own.
    QColor pixel(QWidget* widget, QPoint at)
    {
        // The page may never have been shown, so styling and layout are brought up to date here;
        // otherwise the widget's position could be stale when it is mapped to the page.
        m_root.ensurePolished();
        m_root.layout()->activate();
        // Rendered once per page. Widgets added or changed after the first call do not appear in
        // the image, so a test that needs another state uses another page.
        if (m_image.isNull()) {
            m_image = m_root.grab().toImage();
        }
        return m_image.pixelColor(widget->mapTo(&m_root, at));
    }

private:
    QWidget m_root;
    QImage m_image;
};

// Compares red, green and blue but not alpha. The tolerance absorbs rounding from blending, and a
// failure prints the actual colour as a hex name.
void expectNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << actual.name().toStdString();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << actual.name().toStdString();
}

QColor over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

class VorlenThemeByMode : public ::testing::TestWithParam<ThemeMode>
{
protected:
    // The parameter is already set when the fixture is constructed, so it can be used in a member
    // initialiser.
    VorlenTheme m_theme = buildVorlenTheme(GetParam());
    const VorlenColors& colors() const { return m_theme.colors(); }
};

TEST_P(VorlenThemeByMode, PaletteTakesItsRolesFromTheColours)
{
    const QPalette& palette = m_theme.palette();
    // Pins the colours to the mode first, because the checks below compare the palette only with
    // the theme's own colours.
    EXPECT_EQ(m_theme.colors(), GetParam() == ThemeMode::dark ? VorlenColors::dark() : VorlenColors::light());
    EXPECT_EQ(palette.color(QPalette::Window), colors().background());
    EXPECT_EQ(palette.color(QPalette::WindowText), colors().textPrimary());
    EXPECT_EQ(palette.color(QPalette::Base), colors().surface());
    EXPECT_EQ(palette.color(QPalette::Highlight), colors().accent());
    EXPECT_EQ(palette.color(QPalette::HighlightedText), colors().onAccent());
    EXPECT_EQ(palette.color(QPalette::PlaceholderText), colors().textMuted());
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), colors().textMuted());
    EXPECT_EQ(m_theme.applicationFont().family(), QStringLiteral("Inter"));
}

TEST_P(VorlenThemeByMode, StyleSheetPaintsEachWidgetInItsRole)
{
    ThemedPage page(m_theme);
    auto* primary = page.add<QPushButton>("primary");
    auto* input = page.add<QLineEdit>();
    auto* card = page.add<QFrame>("card");
    auto* chip = page.add<QPushButton>("chip");
    // A button ignores setChecked() until it is checkable, and the soft accent is expected of the
    // checked chip.
    chip->setCheckable(true);
    chip->setChecked(true);
    auto* error = page.add<QLabel>("error");
    auto* muted = page.add<QLabel>("muted");
    auto* textButton = page.add<QPushButton>("text");

    // Far enough in to miss the border, and the widgets have no text, so the sample hits plain
    // fill.
    const QPoint inside(20, 20);
    expectNear(page.pixel(primary, inside), colors().accent());
    expectNear(page.pixel(input, inside), colors().surface());
    expectNear(page.pixel(card, inside), colors().surfaceRaised());
    // The translucent soft accent lies over the page background (dark), or is opaque (light).
    expectNear(page.pixel(chip, inside), over(colors().accentSoft(), colors().background()));
    // With no text to sample, the text colours are read from the widgets' palettes after the page
    // has been rendered.
    EXPECT_EQ(error->palette().color(error->foregroundRole()), colors().danger());
    EXPECT_EQ(muted->palette().color(muted->foregroundRole()), colors().textMuted());
    EXPECT_EQ(textButton->palette().color(textButton->foregroundRole()), colors().accent());
    EXPECT_EQ(primary->palette().color(primary->foregroundRole()), colors().onAccent());
    EXPECT_GE(primary->sizeHint().height(), 48);
    EXPECT_GE(textButton->sizeHint().height(), 44);
}

TEST_P(VorlenThemeByMode, CardOutlineIsHalfStrengthOnlyInLight)
{
    ThemedPage page(m_theme);
    auto* card = page.add<QFrame>("card");
    // The middle of the top row lies on the outline and away from the corners.
    const QColor outline = page.pixel(card, QPoint(card->width() / 2, 0));
    QColor border = colors().border();
    if (GetParam() == ThemeMode::light) {
        // Replaces the border's own alpha in light mode; in dark mode the border is blended with
        // the alpha it already has.
        border.setAlphaF(0.5f);
    }
    expectNear(outline, over(border, colors().background()));
    EXPECT_EQ(m_theme.cardShadowColor().alpha() > 0, GetParam() == ThemeMode::light);
}

TEST_P(VorlenThemeByMode, FocusedInputIsOutlinedInAccent)
{
    ThemedPage page(m_theme);
    auto* input = page.add<QLineEdit>();
    expectNear(page.pixel(input, QPoint(input->width() / 2, 0)), colors().border());

    // A second page is needed because the first one has already kept its image without focus.
    ThemedPage focusedPage(m_theme);
    auto* focused = focusedPage.add<QLineEdit>();
    ASSERT_TRUE(focusedPage.showActive());
    // hasFocus() is true only in the active window, so the page is activated before focus is set,
    // and both come before the pixel is read.
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus());
    expectNear(focusedPage.pixel(focused, QPoint(focused->width() / 2, 0)), colors().accent());
}

INSTANTIATE_TEST_SUITE_P(Modes, VorlenThemeByMode, ::testing::Values(ThemeMode::light, ThemeMode::dark),
                         [](const auto& info) { return themeModeName(info.param).toStdString(); });

TEST(VorlenTheme, BuildersGiveTheirModes)
{
    EXPECT_EQ(buildVorlenLightTheme().mode(), ThemeMode::light);
    EXPECT_EQ(buildVorlenDarkTheme().mode(), ThemeMode::dark);
    EXPECT_EQ(buildVorlenDarkTheme().colors(), VorlenColors::dark());
    // A blended palette during the animated change still builds a whole theme.
    const VorlenColors half = VorlenColors::lerp(VorlenColors::light(), VorlenColors::dark(), 0.5);
    // Mode and colours are passed separately, so the window colour must come from the blend and
    // not from the dark set.
    const VorlenTheme blended(ThemeMode::dark, half);
    EXPECT_EQ(blended.palette().color(QPalette::Window), half.background());
    // A colour name starting with surface that was left in braces in the sheet would fail here.
    EXPECT_FALSE(blended.styleSheet().contains(QLatin1Char('{') + QStringLiteral("surface")));
}

} // namespace
} // namespace vorlen
