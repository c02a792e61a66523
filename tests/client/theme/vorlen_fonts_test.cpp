/*
 * Registers the embedded fonts, loads two of them straight from the resources to check their
 * family names, and then checks which font Qt really picks for a page title.
 */
#include "vorlen_client/resources/vorlen_fonts.h"
#include "vorlen_client/theme/vorlen_text_theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace vorlen {
namespace {

// A missing resource or rejected font data gives an empty list, so the caller's contains() check
// fails.
QStringList familiesIn(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
    return id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
}

TEST(VorlenFonts, EmbeddedInterAndMaterialIconsRegister)
{
    EXPECT_TRUE(registerVorlenFonts());
    EXPECT_TRUE(registerVorlenFonts()) << "a second call is harmless";

    EXPECT_TRUE(
        familiesIn(QStringLiteral(":/vorlen/fonts/Inter-SemiBold.otf")).contains(QStringLiteral("Inter")));
    EXPECT_TRUE(familiesIn(QStringLiteral(":/vorlen/fonts/MaterialIcons-Regular.ttf"))
                    .contains(QString::fromLatin1(vorlenIconFontFamily)));

    // QFontInfo reports the matched font, not the requested one, so a fallback family would show
    // here.
    const QFontInfo title(VorlenTextTheme::pageTitle(Qt::black).font());
    EXPECT_EQ(title.family(), QStringLiteral("Inter"));
    EXPECT_EQ(title.weight(), QFont::DemiBold);
}

} // namespace
} // namespace vorlen
