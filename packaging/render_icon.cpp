// Renders the scalable app icon into the PNG sizes of the hicolor theme, at build time:
//   vorlen-render-icon ICON.svg OUTPUT_DIR SIZE...   writes OUTPUT_DIR/SIZExSIZE/apps/<name>.png

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

// Loads the SVG once, then draws it onto a fresh square image for each size argument and saves
// that as a PNG. The first failure ends the run and leaves sizes already written in place; the
// exit code is 2 for bad arguments and 1 when reading or writing fails.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: vorlen-render-icon ICON.svg OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "vorlen-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QFileInfo(source).completeBaseName() + QStringLiteral(".png");
    for (int i = 3; i < argc; ++i) {
        // toInt gives 0 for text that is not a number, so the range check below catches that too.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "vorlen-render-icon: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        // arg replaces both markers: 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!output.mkpath(folder) || !image.save(output.filePath(folder + QLatin1Char('/') + name))) {
            std::fprintf(stderr, "vorlen-render-icon: cannot write size %d\n", size);
            return 1;
        }
    }
    return 0;
}
