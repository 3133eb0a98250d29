#include "TestEnv.h"
#include "TestFiles.h"

#include "settings/Environment.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmora;

class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    // The HTTP proxy from a proxy setting, split into host and port.
    void proxySetting_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        // clang-format off
        QTest::newRow("per protocol") << true << "http=proxy1:8080;ftp=proxy2:21" << "proxy1:8080" << "proxy1"
            << "8080";
        QTest::newRow("ftp only") << true << "ftp=proxy2:21" << "" << "" << "";
        QTest::newRow("upper case HTTP") << true << "HTTP=proxy1:8080" << "" << "" << "";
        QTest::newRow("disabled") << false << "proxy:3128" << "" << "" << "";
        QTest::newRow("url with user") << true << "http://me:secret@proxy.example:8080"
            << "proxy.example:8080" << "proxy.example" << "8080";
        QTest::newRow("per protocol url") << true << "http=http://p:1/;ftp=q:2" << "p:1" << "p" << "1";
        QTest::newRow("two colons") << true << "a:b:c" << "a:b:c" << "a" << "b:c";
        // clang-format on
    }
    void proxySetting()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, server);
        const QString proxy = httpProxyFromSetting(enabled, server);
        QTEST(proxy, "expected");
        QTEST(proxyHost(proxy), "host");
        QTEST(proxyPort(proxy), "port");
    }

    // http_proxy comes before HTTP_PROXY.
    void proxyFromTheEnvironment()
    {
        qunsetenv("http_proxy");
        qputenv("HTTP_PROXY", "http://big:8080");
        const QString upper = getProxy();
        qputenv("http_proxy", "small:1");
        const QString lower = getProxy();
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        QCOMPARE(upper, QStringLiteral("big:8080"));
        QCOMPARE(lower, QStringLiteral("small:1"));
        QCOMPARE(getProxy(), QString());
    }

    void fileExistsRules_data()
    {
        QTest::addColumn<QString>("path"); // relative to the test root; "" is the empty path
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty path") << "" << false;
        QTest::newRow("file") << "data/Book.mdb" << true;
        QTest::newRow("folder") << "data" << false;
        QTest::newRow("dot-file") << "data/.secret.mdb" << true;
        QTest::newRow("broken link") << "data/broken.mdb" << false;
        QTest::newRow("star is no pattern") << "data/*.mdb" << false;
        QTest::newRow("question mark is no pattern") << "data/Boo?.mdb" << false;
        QTest::newRow("star in a folder name") << "a*b/book.mdb" << true;
        QTest::newRow("question mark in a folder name") << "a?b/.book.mdb" << true;
        QTest::newRow("case matters") << "data/book.mdb" << false;
    }
    void fileExistsRules()
    {
        test::TestEnv env;
        QFETCH(QString, path);
        const QString root = env.root() + QStringLiteral("/");
        test::writeFile(root + QStringLiteral("data/Book.mdb"), "x");
        test::writeFile(root + QStringLiteral("data/.secret.mdb"), "x");
        test::writeFile(root + QStringLiteral("a*b/book.mdb"), "x");
        test::writeFile(root + QStringLiteral("a?b/.book.mdb"), "x");
        QDir().mkpath(root + QStringLiteral("data/subfolder"));
        QFile::link(root + QStringLiteral("data/gone.mdb"), root + QStringLiteral("data/broken.mdb"));
        QTEST(fileExists(path.isEmpty() ? QString() : root + path), "expected");
    }
};

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
