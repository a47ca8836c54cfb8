// The desktop's own scale: with no 界面缩放 set the window takes the scale the
// desktop gives every window; a scale set is the window's size against the
// form's in the screen's own pixels, whatever the desktop's scale.
#include "FormFixture.h"
#include "WindowClicks.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

class DesktopScaleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowTakesTheDesktopsScaleUnlessOneIsSet_data();
    void windowTakesTheDesktopsScaleUnlessOneIsSet();
};

void DesktopScaleTest::windowTakesTheDesktopsScaleUnlessOneIsSet_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("screenPixelsPerFormPixel");
    QTest::newRow("not set") << 0 << 1.5;
    QTest::newRow("100%") << 100 << 1.0;
    QTest::newRow("200%") << 200 << 2.0;
}

void DesktopScaleTest::windowTakesTheDesktopsScaleUnlessOneIsSet() {
    QFETCH(int, percent);
    QFETCH(double, screenPixelsPerFormPixel);
    FormFixture f;
    QCOMPARE(f.form().devicePixelRatioF(), 1.5);
    f.settings().scalePercent = percent;
    f.restart();
    const QSize client = f.form().centralWidget()->size() * f.form().devicePixelRatioF();
    QVERIFY2(std::abs(client.width() - 784 * screenPixelsPerFormPixel) <= 2,
             qPrintable(QString::number(client.width())));
    QVERIFY2(std::abs(client.height() - 376 * screenPixelsPerFormPixel) <= 2,
             qPrintable(QString::number(client.height())));

    // The menu names the desktop's scale, chosen when none is set.
    QMenu* menu = f.form().findChild<QAction*>(QStringLiteral("jiemiansuofang"))->menu();
    chooseOnMenuBar(&f.form(), QStringLiteral("jiemiansuofang"));
    QTRY_VERIFY(menu->isVisible());
    QAction* desktop = menu->findChild<QAction*>(QStringLiteral("gensuizhuomian"));
    QCOMPARE(desktop->text(), QStringLiteral("跟随桌面（150%）"));
    QCOMPARE(desktop->isChecked(), percent == 0);
    menu->close();
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "1.5"); // a desktop set to 150 %
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    DesktopScaleTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopscale.moc"
