#include "settings/Environment.h"

#include "app/Paths.h"
#include "app/Seams.h"
#include "settings/LocaleTable.h"
#include "settings/Settings.h"

#include <QFileInfo>
#include <QLocale>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace velmora {

namespace {

PrinterCounter &printerCounter()
{
    static PrinterCounter counter = nullptr;
    return counter;
}

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// "scheme://user:password@host:port/path" -> "host:port"; other texts unchanged.
QString hostAndPort(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return text;
    QString rest = text.mid(scheme + 3);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        rest.truncate(slash);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        rest = rest.mid(at + 1);
    return rest;
}

bool startsWithScheme(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme <= 0)
        return false;
    for (qsizetype i = 0; i < scheme; ++i) {
        const QChar c = text.at(i);
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash + 1) : QString();
}

} // namespace

QString getPersonalFolder()
{
    return withTrailingSlash(paths().documentsFolder());
}

QString getWindowsUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size < 1024)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    for (const char *variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Unknown");
}

quint32 getDefaultLocale()
{
    // The default locale is the user's locale unless the program set another.
    return LocaleTable::identifier(QLocale());
}

QString getLocaleString(quint32 localeIdentifier, int type)
{
    const QString abbreviation = LocaleTable::abbreviation(localeIdentifier);
    if (abbreviation.isEmpty())
        return {};
    const QLocale locale = LocaleTable::locale(localeIdentifier);
    switch (type) {
    case 0x0002:
        return QLocale().languageToString(locale.language());
    case 0x0003:
        return abbreviation;
    case 0x0004:
        return locale.nativeLanguageName();
    case 0x1001:
        return QLocale::languageToString(locale.language());
    case 0x1002:
        return QLocale::territoryToString(locale.territory());
    case 0x0059:
        return locale.name().section(QLatin1Char('_'), 0, 0);
    case 0x005A:
        return locale.name().section(QLatin1Char('_'), 1, 1);
    default:
        return {};
    }
}

QString getLanguageAbbreviation()
{
    return LocaleTable::abbreviation(QLocale());
}

QString getProxy()
{
    QString server = qEnvironmentVariable("http_proxy").trimmed();
    if (server.isEmpty())
        server = qEnvironmentVariable("HTTP_PROXY").trimmed();
    return httpProxyFromSetting(!server.isEmpty(), server);
}

QString httpProxyFromSetting(bool enabled, const QString &proxyServer)
{
    if (!enabled)
        return {};
    if (startsWithScheme(proxyServer))
        return hostAndPort(proxyServer);
    if (!proxyServer.contains(QLatin1Char('=')))
        return proxyServer;
    const QLatin1String http("http=");
    const qsizetype start = proxyServer.indexOf(http);
    if (start < 0)
        return {};
    const qsizetype from = start + http.size();
    const qsizetype end = proxyServer.indexOf(QLatin1Char(';'), from);
    return hostAndPort(proxyServer.mid(from, end < 0 ? -1 : end - from));
}

QString proxyHost(const QString &proxy)
{
    const qsizetype colon = proxy.indexOf(QLatin1Char(':'));
    return colon < 0 ? proxy : proxy.left(colon);
}

QString proxyPort(const QString &proxy)
{
    const qsizetype colon = proxy.indexOf(QLatin1Char(':'));
    return colon < 0 ? proxy : proxy.mid(colon + 1);
}

int printerCount()
{
    const PrinterCounter counter = printerCounter();
    if (!counter)
        return 0;
    const int count = counter();
    return count > 0 ? count : 0;
}

void setPrinterCounter(PrinterCounter counter)
{
    printerCounter() = counter;
}

bool fileExists(const QString &path)
{
    // "*" and "?" are ordinary characters of a file name here, and a name
    // starting with "." is a file like any other: answering false for an
    // existing file would let a caller overwrite it without asking.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString getDatabaseDirectory()
{
    const QString folder = getSetting(QStringLiteral("Database directory"));
    return folder.isEmpty() ? getPersonalFolder() : folder;
}

void saveDatabaseDirectory(const QString &path)
{
    saveSetting(QStringLiteral("Database directory"), folderOf(path));
}

QString getExportDirectory()
{
    const QString folder = getSetting(QStringLiteral("Export directory"));
    return folder.isEmpty() ? getPersonalFolder() : folder;
}

void saveExportDirectory(const QString &path)
{
    saveSetting(QStringLiteral("Export directory"), folderOf(path));
}

} // namespace velmora
