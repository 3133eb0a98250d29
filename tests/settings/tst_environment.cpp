#include "TestEnv.h"

#include "app/Paths.h"
#include "app/Seams.h"
#include "settings/Environment.h"
#include "settings/LanguageList.h"
#include "settings/LocaleTable.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmora;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void proxySetting_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("per protocol") << true << "http=proxy1:8080;ftp=proxy2:21" << "proxy1:8080";
        QTest::newRow("ftp only") << true << "ftp=proxy2:21" << "";
        QTest::newRow("upper case HTTP") << true << "HTTP=proxy1:8080" << "";
        QTest::newRow("disabled") << false << "proxy:3128" << "";
        QTest::newRow("url with user") << true << "http://me:secret@proxy.example:8080" << "proxy.example:8080";
        QTest::newRow("per protocol url") << true << "http=http://p:1/;ftp=q:2" << "p:1";
    }
    void proxySetting()
    {
        test::TestEnv env;
        QFETCH(bool, enabled);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(httpProxyFromSetting(enabled, server), expected);
    }

    void proxyFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("lower");
        QTest::addColumn<QByteArray>("upper");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QByteArray() << QByteArray() << "";
        QTest::newRow("upper case") << QByteArray() << QByteArray("http://big:8080") << "big:8080";
        QTest::newRow("lower case first") << QByteArray("small:1") << QByteArray("big:2") << "small:1";
    }
    void proxyFromTheEnvironment()
    {
        test::TestEnv env;
        QFETCH(QByteArray, lower);
        QFETCH(QByteArray, upper);
        QFETCH(QString, expected);
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("http_proxy", lower);
        set("HTTP_PROXY", upper);
        const QString got = getProxy();
        set("http_proxy", QByteArray());
        set("HTTP_PROXY", QByteArray());
        QCOMPARE(got, expected);
    }

    void proxyHostAndPort_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("host and port") << "proxy1:8080" << "proxy1" << "8080";
        QTest::newRow("two colons") << "a:b:c" << "a" << "b:c";
    }
    void proxyHostAndPort()
    {
        test::TestEnv env;
        QFETCH(QString, proxy);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QCOMPARE(proxyHost(proxy), host);
        QCOMPARE(proxyPort(proxy), port);
    }

    void fileExistsRules_data()
    {
        QTest::addColumn<QString>("path"); // relative to the test root; "" is the empty path
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty path") << "" << false;
        QTest::newRow("file") << "data/Book.mdb" << true;
        QTest::newRow("folder") << "data" << false;
        QTest::newRow("hidden file") << "data/.secret.mdb" << false;
        QTest::newRow("broken link") << "data/broken.mdb" << false;
        QTest::newRow("star matches") << "data/*.mdb" << true;
        QTest::newRow("question mark") << "data/Boo?.mdb" << true;
        QTest::newRow("star matches no folder") << "data/sub*" << false;
        QTest::newRow("case matters") << "data/book.mdb" << false;
    }
    void fileExistsRules()
    {
        test::TestEnv env;
        QFETCH(QString, path);
        QFETCH(bool, expected);
        const QString root = env.root() + QStringLiteral("/");
        touch(root + QStringLiteral("data/Book.mdb"));
        touch(root + QStringLiteral("data/.secret.mdb"));
        QDir().mkpath(root + QStringLiteral("data/subfolder"));
        QFile::link(root + QStringLiteral("data/gone.mdb"), root + QStringLiteral("data/broken.mdb"));
        QCOMPARE(fileExists(path.isEmpty() ? QString() : root + path), expected);
    }

    // The first-start language from the user's locale.
    void detectionFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        // clang-format off
        const char *const rows[][2] = {
            {"zh_TW", "Chinese (Taiwan)"}, {"zh_HK", ""}, {"nl_BE", "Dutch"}, {"nn_NO", "Norwegian (Bokmål)"},
            {"pt_BR", "Portuguese (Brazilian)"}, {"pt_PT", "Portuguese (Portugal)"},
            {"sr_RS", "Serbian (Cyrillic)"}, {"es_AR", "Spanish"}, {"sr_Latn_RS", ""}, {"C", ""},
        };
        // clang-format on
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromUtf8(row[1]);
    }
    void detectionFromLocale()
    {
        test::TestEnv env;
        QFETCH(QString, locale);
        QFETCH(QString, language);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QString detected = LanguageList::languageForAbbreviation(getLanguageAbbreviation());
        const quint32 id = getDefaultLocale();
        QLocale::setDefault(before);
        QCOMPARE(detected, language);
        QCOMPARE(getLocaleString(id, 3), LocaleTable::abbreviation(QLocale(locale)));
    }
};

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
