#pragma once

#include "vorlen_client/theme/vorlen_text_style.h"

namespace vorlen {

// The named text styles that screens use directly, each in the colour the screen gives.
class VorlenTextTheme
{
public:
    static VorlenTextStyle pageTitle(const QColor& color);
    static VorlenTextStyle sectionTitle(const QColor& color);
    static VorlenTextStyle sectionMeta(const QColor& color);
    static VorlenTextStyle listItem(const QColor& color);
    static VorlenTextStyle bodyMuted(const QColor& color);
    static VorlenTextStyle caption(const QColor& color);
};

} // namespace vorlen
