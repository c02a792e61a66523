#pragma once

#include <QWidget>

namespace vorlen {

// Shown while the stored session is restored: the logo on the dark background, whatever the theme.
class SplashScreen : public QWidget
{
public:
    explicit SplashScreen(QWidget* parent = nullptr);
};

} // namespace vorlen
