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

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char *name, const QByteArray &value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

int threePrinters()
{
    return 3;
}

int brokenPrinterList()
{
    return -1;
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
        QTest::newRow("http last") << true << "ftp=proxy2:21;http=proxy1:8080" << "proxy1:8080";
        QTest::newRow("http only") << true << "http=proxy1:8080" << "proxy1:8080";
        QTest::newRow("one for all") << true << "proxy:3128" << "proxy:3128";
        QTest::newRow("ftp only") << true << "ftp=proxy2:21" << "";
        QTest::newRow("upper case HTTP") << true << "HTTP=proxy1:8080" << "";
        QTest::newRow("disabled") << false << "proxy:3128" << "";
        QTest::newRow("disabled per protocol") << false << "http=proxy1:8080" << "";
        QTest::newRow("empty") << true << "" << "";
        QTest::newRow("url") << true << "http://proxy.example:3128/" << "proxy.example:3128";
        QTest::newRow("url with user") << true << "http://me:secret@proxy.example:8080" << "proxy.example:8080";
        QTest::newRow("url without port") << true << "http://proxy.example/" << "proxy.example";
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
        QTest::newRow("lower case") << QByteArray("http://squid:3128/") << QByteArray() << "squid:3128";
        QTest::newRow("upper case") << QByteArray() << QByteArray("http://big:8080") << "big:8080";
        QTest::newRow("lower case first") << QByteArray("small:1") << QByteArray("big:2") << "small:1";
        QTest::newRow("blank") << QByteArray("  ") << QByteArray() << "";
    }
    void proxyFromTheEnvironment()
    {
        test::TestEnv env;
        QFETCH(QByteArray, lower);
        QFETCH(QByteArray, upper);
        QFETCH(QString, expected);
        EnvVar l("http_proxy", lower);
        EnvVar u("HTTP_PROXY", upper);
        QCOMPARE(getProxy(), expected);
    }

    void proxyHostAndPort_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("host and port") << "proxy1:8080" << "proxy1" << "8080";
        QTest::newRow("no colon") << "proxy1" << "proxy1" << "proxy1";
        QTest::newRow("two colons") << "a:b:c" << "a" << "b:c";
        QTest::newRow("empty port") << "proxy1:" << "proxy1" << "";
        QTest::newRow("empty") << "" << "" << "";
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
        QTest::newRow("missing") << "data/Other.mdb" << false;
        QTest::newRow("folder") << "data" << false;
        QTest::newRow("folder with slash") << "data/" << false;
        QTest::newRow("hidden file") << "data/.secret.mdb" << false;
        QTest::newRow("file in hidden folder") << "data/.hidden/Inside.mdb" << true;
        QTest::newRow("hidden folder") << "data/.hidden" << false;
        QTest::newRow("broken link") << "data/broken.mdb" << false;
        QTest::newRow("link to file") << "data/link.mdb" << true;
        QTest::newRow("star matches") << "data/*.mdb" << true;
        QTest::newRow("star no match") << "data/*.xyz" << false;
        QTest::newRow("question mark") << "data/Boo?.mdb" << true;
        QTest::newRow("question mark too short") << "data/Bo?.mdb" << false;
        QTest::newRow("star in the middle") << "data/B*k.mdb" << true;
        QTest::newRow("star only hidden match") << "data/.sec*" << false;
        QTest::newRow("star matches no folder") << "data/sub*" << false;
        QTest::newRow("star in folder") << "da*/Book.mdb" << false;
        QTest::newRow("case matters") << "data/book.mdb" << false;
        QTest::newRow("brackets are plain") << "data/[ab].txt" << true;
        QTest::newRow("brackets no pattern") << "data/[ab]x.txt" << false;
    }
    void fileExistsRules()
    {
        test::TestEnv env;
        QFETCH(QString, path);
        QFETCH(bool, expected);
        const QString root = env.root() + QStringLiteral("/");
        touch(root + QStringLiteral("data/Book.mdb"));
        touch(root + QStringLiteral("data/.secret.mdb"));
        touch(root + QStringLiteral("data/.hidden/Inside.mdb"));
        touch(root + QStringLiteral("data/[ab].txt"));
        touch(root + QStringLiteral("data/a.txt"));
        QDir().mkpath(root + QStringLiteral("data/subfolder"));
        QFile::link(root + QStringLiteral("data/gone.mdb"), root + QStringLiteral("data/broken.mdb"));
        QFile::link(root + QStringLiteral("data/Book.mdb"), root + QStringLiteral("data/link.mdb"));
        QCOMPARE(fileExists(path.isEmpty() ? QString() : root + path), expected);
    }

    void personalFolderEndsWithSlash()
    {
        test::TestEnv env;
        QCOMPARE(getPersonalFolder(), env.documents() + QStringLiteral("/"));
        auto &fixed = dynamic_cast<FixedPaths &>(paths());
        fixed.m_documents = QStringLiteral("/home/u/Documents/");
        QCOMPARE(getPersonalFolder(), QStringLiteral("/home/u/Documents/"));
        fixed.m_documents.clear();
        QCOMPARE(getPersonalFolder(), QStringLiteral("/"));
    }

    void rememberedFolders_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("file in folder") << "/C/Data/Book.mdb" << "/C/Data/";
        QTest::newRow("file at root") << "/Book.mdb" << "/";
        QTest::newRow("no folder") << "Book.mdb" << "";
        QTest::newRow("folder with blanks") << "/home/u/My Books/a b.mdb" << "/home/u/My Books/";
    }
    void rememberedFolders()
    {
        test::TestEnv env;
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        const QString documents = env.documents() + QStringLiteral("/");
        QCOMPARE(getDatabaseDirectory(), documents);
        QCOMPARE(getExportDirectory(), documents);

        saveDatabaseDirectory(chosen);
        QCOMPARE(getSetting(QStringLiteral("Database directory")), stored);
        QCOMPARE(getDatabaseDirectory(), stored.isEmpty() ? documents : stored);
        QCOMPARE(getExportDirectory(), documents);

        saveExportDirectory(chosen);
        QCOMPARE(getSetting(QStringLiteral("Export directory")), stored);
        QCOMPARE(getExportDirectory(), stored.isEmpty() ? documents : stored);
    }

    void userName()
    {
        test::TestEnv env;
        const QString name = getWindowsUserName();
        QVERIFY(!name.isEmpty());
        QVERIFY(!name.contains(QChar(u'\0')));
        QVERIFY(!name.contains(QLatin1Char('/')));
    }

    void localeTable_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("abbreviation");
        QTest::addColumn<uint>("identifier");
        QTest::newRow("en_US") << "en_US" << "ENU" << 1033u;
        QTest::newRow("C") << "C" << "ENU" << 1033u;
        QTest::newRow("nl_NL") << "nl_NL" << "NLD" << 1043u;
        QTest::newRow("de_DE") << "de_DE" << "DEU" << 1031u;
        QTest::newRow("fr_CA") << "fr_CA" << "FRC" << 3084u;
        QTest::newRow("es_ES") << "es_ES" << "ESN" << 3082u;
        QTest::newRow("pt_BR") << "pt_BR" << "PTB" << 1046u;
        QTest::newRow("zh_TW") << "zh_TW" << "CHT" << 1028u;
        QTest::newRow("sr_Latn_RS") << "sr_Latn_RS" << "SRL" << 2074u;
        QTest::newRow("ja_JP") << "ja_JP" << "JPN" << 1041u;
    }
    void localeTable()
    {
        test::TestEnv env;
        QFETCH(QString, locale);
        QFETCH(QString, abbreviation);
        QFETCH(uint, identifier);
        const QLocale l(locale);
        QCOMPARE(LocaleTable::abbreviation(l), abbreviation);
        QCOMPARE(LocaleTable::identifier(l), identifier);
        QCOMPARE(getLocaleString(identifier, 3), abbreviation);
    }

    // Every language of the first-start rules is reached from some locale.
    void detectionFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        const char *const rows[][2] = {
            {"sq_AL", "Albanian"}, {"eu_ES", "Basque"}, {"zh_TW", "Chinese (Taiwan)"},
            {"zh_HK", ""}, {"hr_HR", "Croatian"}, {"da_DK", "Danish"},
            {"nl_NL", "Dutch"}, {"nl_BE", "Dutch"}, {"et_EE", "Estonian"}, {"fi_FI", "Finnish"},
            {"fr_FR", "French"}, {"fr_CH", "French"}, {"de_DE", "German"}, {"de_CH", "German"},
            {"el_GR", "Greek"}, {"he_IL", "Hebrew"}, {"hu_HU", "Hungarian"}, {"is_IS", "Icelandic"},
            {"id_ID", "Indonesian"}, {"it_IT", "Italian"}, {"it_CH", "Italian"}, {"lv_LV", "Latvian"},
            {"nb_NO", "Norwegian (Bokmål)"}, {"nn_NO", "Norwegian (Bokmål)"}, {"pl_PL", "Polish"},
            {"pt_BR", "Portuguese (Brazilian)"}, {"pt_PT", "Portuguese (Portugal)"}, {"ro_RO", "Romanian"},
            {"ru_RU", "Russian"}, {"sr_RS", "Serbian (Cyrillic)"}, {"sk_SK", "Slovak"},
            {"sl_SI", "Slovenian"}, {"es_ES", "Spanish"}, {"es_AR", "Spanish"}, {"sv_SE", "Swedish"},
            {"tr_TR", "Turkish"}, {"uk_UA", "Ukrainian"}, {"en_US", ""}, {"ja_JP", ""}, {"zh_CN", ""},
            {"sr_Latn_RS", ""}, {"C", ""},
        };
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

    void localeStrings()
    {
        test::TestEnv env;
        QCOMPARE(getLocaleString(1043, 0x1001), QStringLiteral("Dutch"));
        QCOMPARE(getLocaleString(1043, 0x1002), QStringLiteral("Netherlands"));
        QCOMPARE(getLocaleString(1043, 4), QStringLiteral("Nederlands"));
        QCOMPARE(getLocaleString(1043, 0x59), QStringLiteral("nl"));
        QCOMPARE(getLocaleString(1043, 0x5A), QStringLiteral("NL"));
        QCOMPARE(getLocaleString(1043, 9999), QString());
        QCOMPARE(getLocaleString(0x7777, 3), QString());
        QCOMPARE(getLocaleString(0, 3), QString());
    }

    void printers()
    {
        test::TestEnv env;
        QCOMPARE(printerCount(), 0);
        setPrinterCounter(&threePrinters);
        QCOMPARE(printerCount(), 3);
        setPrinterCounter(&brokenPrinterList);
        QCOMPARE(printerCount(), 0);
        setPrinterCounter(nullptr);
        QCOMPARE(printerCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEnvironment)
#include "tst_environment.moc"
