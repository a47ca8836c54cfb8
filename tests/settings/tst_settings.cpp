// The settings file folivant.ini as the library writes it: each setting the
// program keeps (the window's scale, the loan period, the library's name)
// changes its own line and leaves every other line, comments included, as
// it stands; a file that can't be written is said, naming it.
#include "TestFiles.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using Save = std::function<Verdict(const QString& dataDir)>;

const QByteArray commented = "; 本馆的设置\r\n"
                             "[desk]\r\n"
                             "pause_ms=0          ; 不停顿\r\n"
                             "[loans] ; 借期\r\n"
                             "; 三十天以外算超期\r\n"
                             "period_days=30\r\n"
                             "[window]\r\n"
                             "# 界面缩放\r\n"
                             "[cards]\r\n"
                             "library_name=图书室 ; 印在借阅证上\r\n"
                             "[export]\r\n"
                             "open_workbook=false\r\n";

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedSettingKeepsTheRestOfTheFile_data();
    void savedSettingKeepsTheRestOfTheFile();
    void libraryNameReadsBackAsTyped_data();
    void libraryNameReadsBackAsTyped();
    void settingThatCannotBeWrittenIsSaid_data();
    void settingThatCannotBeWrittenIsSaid();
};

void SettingsTest::savedSettingKeepsTheRestOfTheFile_data() {
    QTest::addColumn<Save>("save");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("withoutFile");
    QTest::newRow("scale") << Save([](const QString& dir) { return Settings::saveScalePercent(dir, 150); })
                           << QByteArray("[window]\r\n") << QByteArray("[window]\r\nscale=150\r\n")
                           << QByteArray("[window]\nscale=150\n");
    // A key that moved into the database, taken out at a start.
    QTest::newRow("key taken out") << Save([](const QString& dir) {
        return Settings::setValue(dir, QStringLiteral("loans"), QStringLiteral("period_days"), QString());
    }) << QByteArray("period_days=30\r\n")
                                   << QByteArray() << QByteArray();
}

void SettingsTest::savedSettingKeepsTheRestOfTheFile() {
    QFETCH(Save, save);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, withoutFile);
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(Settings::fileName());
    TestFiles::write(ini, commented);
    const Verdict saved = save(dir.path());
    QVERIFY2(saved.done(), qPrintable(saved.message));
    QByteArray expected = commented;
    expected.replace(expected.indexOf(before), before.size(), after);
    QCOMPARE(TestFiles::read(ini), expected);
    // Saved again unchanged, the file is as it was.
    QVERIFY(save(dir.path()).done());
    QCOMPARE(TestFiles::read(ini), expected);

    // A folder without the file gets the file with the one setting.
    QVERIFY(QFile::remove(ini));
    QVERIFY(save(dir.path()).done());
    QCOMPARE(TestFiles::read(ini), withoutFile);
}

void SettingsTest::libraryNameReadsBackAsTyped_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("城东社区图书室");
    QTest::newRow("comma") << QStringLiteral("一中,二中联合图书室");
    QTest::newRow("semicolon and quotes") << QStringLiteral("“书香”图书室; \"东区\"");
    QTest::newRow("backslash and equals") << QStringLiteral("A\\B=C");
    QTest::newRow("at sign first") << QStringLiteral("@图书室");
    QTest::newRow("empty") << QStringLiteral("");
}

void SettingsTest::libraryNameReadsBackAsTyped() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(Settings::fileName());
    TestFiles::write(ini, "[cards]\nlibrary_name=图书室\n[window]\nscale=125\n");
    QVERIFY(
        Settings::setValue(dir.path(), QStringLiteral("cards"), QStringLiteral("library_name"), name).done());
    const Settings read = Settings::load(dir.path());
    QCOMPARE(read.libraryName, name);
    QCOMPARE(read.scalePercent, 125);
}

void SettingsTest::settingThatCannotBeWrittenIsSaid_data() {
    QTest::addColumn<Save>("save");
    QTest::addColumn<QString>("message");
    QTest::newRow("scale") << Save([](const QString& dir) { return Settings::saveScalePercent(dir, 150); })
                           << QStringLiteral("界面缩放无法保存到 %1：");
}

void SettingsTest::settingThatCannotBeWrittenIsSaid() {
    QFETCH(Save, save);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(Settings::fileName());
    // A folder where the settings file should be: no one, not even the
    // administrator, can write the file there.
    QVERIFY(QDir().mkdir(ini));
    const Verdict saved = save(dir.path());
    QVERIFY(!saved.done());
    QVERIFY2(saved.message.startsWith(message.arg(ini)), qPrintable(saved.message));
    QVERIFY(QFileInfo(ini).isDir());
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
