// Draws the window's decorative picture (1024 x 768 JPEG) and the program icon
// (32 x 32, 256 colours), and the icon at the sizes of the desktop's icon theme.
// Run once by hand; the results live in resources/ and packaging/icons/.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

static void drawShelf(QPainter& p, int y, int width, QRandomGenerator& rng) {
    int x = 60;
    while (x < width - 80) {
        const int w = 18 + int(rng.bounded(26));
        const int h = 120 + int(rng.bounded(60));
        const QColor c =
            QColor::fromHsv(int(rng.bounded(360)), 90 + int(rng.bounded(80)), 120 + int(rng.bounded(90)));
        p.fillRect(x, y - h, w, h, c);
        p.fillRect(x + 3, y - h + 14, w - 6, 4, c.lighter(150));
        p.fillRect(x + 3, y - 24, w - 6, 4, c.lighter(150));
        x += w + 2;
    }
    p.fillRect(40, y, width - 80, 14, QColor(110, 72, 40));
}

// Two open pages on a blue cover with a red ribbon, drawn on a grid of 32.
static QImage drawIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter q(&icon);
    q.setRenderHint(QPainter::Antialiasing);
    q.scale(size / 32.0, size / 32.0);
    q.setBrush(QColor(0, 128, 192));
    q.setPen(Qt::NoPen);
    q.drawRoundedRect(3, 4, 26, 24, 3, 3);
    q.setBrush(QColor(250, 246, 236));
    q.drawRect(7, 7, 8, 18);
    q.drawRect(17, 7, 8, 18);
    q.setBrush(QColor(192, 64, 32));
    q.drawRect(15, 5, 2, 22);
    q.end();
    return icon;
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QImage picture(1024, 768, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 768);
    sky.setColorAt(0, QColor(246, 238, 220));
    sky.setColorAt(1, QColor(214, 196, 160));
    p.fillRect(picture.rect(), sky);
    QRandomGenerator rng(1604);
    for (int shelf = 0; shelf < 3; ++shelf)
        drawShelf(p, 250 + shelf * 220, 1024, rng);
    p.end();
    picture.save(out + QStringLiteral("/picture.jpg"), "JPG", 85);

    drawIcon(32).convertToFormat(QImage::Format_Indexed8).save(out + QStringLiteral("/folivant.png"));

    // The desktop's icon theme takes the same drawing at several sizes.
    if (argc > 2) {
        const QString theme = QString::fromLocal8Bit(argv[2]);
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString dir = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
            QDir().mkpath(dir);
            drawIcon(size).save(dir + QStringLiteral("/folivant.png"));
        }
    }
    return 0;
}
