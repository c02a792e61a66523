// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window.
// With VORLEN_BENCH_FIRST_FRAME=1 it prints "first-frame" once its first frame is painted, as
// the host program does.

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class MinimalWindow : public QWidget
{
public:
    MinimalWindow() : m_marks(qEnvironmentVariable("VORLEN_BENCH_FIRST_FRAME") == QLatin1String("1")) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(0x16, 0x18, 0x1D));
        if (!m_marks || m_painted)
            return;
        m_painted = true;
        QTimer::singleShot(0, [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        });
    }

private:
    bool m_marks;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    MinimalWindow window;
    // The size the host gives its window on a first run.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window.resize(QSize(1280, 800).boundedTo(available.size() * 0.9));
    window.show();
    return QApplication::exec();
}
