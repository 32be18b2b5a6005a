/*
 * Turns a local folder into an HTML page and translates between a folder path and the lanternview
 * address that stands for its listing. FolderListingAddress packs the path into the query, and
 * FolderOfListingAddress with FolderOfListingQuery gets it back, empty when the address does not
 * fit. BuildFolderListingPage takes such a path, checks the folder on disk and assembles the page
 * from PageStart and one Row per entry. Names and titles are escaped for HTML where they enter the
 * markup, while links are percent-encoded by FileAddress first.
 */
#include "core/FolderListing.h"

#include "core/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileInfoList>

#include <iterator>

namespace lv {

namespace {

// Shared by the writer and the reader of the query, which must agree on it.
constexpr QLatin1StringView PathKey("path=");

QString WithSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Full encoding keeps characters with a meaning in addresses inside the path: a file "a#b" gives
// "a%23b", where a bare "#" would start a fragment and open "a".
QString FileAddress(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Both values go into one arg call, which fills the markers in a single pass, so a folder named
// "%1" is not filled in again. A "%" followed by a digit in the style text would be taken for a
// marker.
QString PageStart(const QString& title)
{
    const QString lang = QString::fromLatin1(ProgramLanguageTag());
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">"
                          "<title>%2</title>\n<style>\n"
                          "body { font-family: sans-serif; font-size: 1rem; margin: 1em 2em; }\n"
                          "h1 { font-size: 1.4em; font-weight: normal; border-bottom: 1px solid #ccc;"
                          " padding-bottom: .3em; word-break: break-all; }\n"
                          "table { border-collapse: collapse; }\n"
                          "th { text-align: left; font-weight: normal; color: #555;"
                          " border-bottom: 1px solid #ddd; padding: .2em 2em .2em 0; }\n"
                          "td { padding: .15em 2em .15em 0; white-space: nowrap; }\n"
                          "th.size, td.size { text-align: right; }\n"
                          "a { text-decoration: none; } a:hover { text-decoration: underline; }\n"
                          "tr.folder a { font-weight: bold; }\n"
                          "p.problem { color: #a00; }\n"
                          "</style></head><body>\n")
        .arg(lang, title.toHtmlEscaped());
}

// cssClass goes in unescaped, so pass only fixed words. The other values are escaped, and the
// single arg call leaves a file name such as "a%5" as it is.
QString Row(const QString& cssClass, const QString& address, const QString& name, const QString& size,
            const QString& modified)
{
    return QStringLiteral("<tr class=\"%1\"><td><a href=\"%2\">%3</a></td><td class=\"size\">%4</td>"
                          "<td>%5</td></tr>\n")
        .arg(cssClass, address.toHtmlEscaped(), name.toHtmlEscaped(), size.toHtmlEscaped(),
             modified.toHtmlEscaped());
}

} // namespace

QUrl FolderListingAddress(const QString& folderPath)
{
    QUrl url;
    url.setScheme(QStringLiteral("lanternview"));
    url.setPath(QString::fromLatin1(FolderListingPageName));
    // Encodes the delimiters too, so nothing in the path can end or split the query: "/a b&c"
    // becomes "%2Fa%20b%26c%2F".
    const QByteArray encoded = QUrl::toPercentEncoding(WithSlash(folderPath));
    url.setQuery(PathKey + QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

QString FolderOfListingQuery(const QString& query)
{
    // All that follows the key is the path; the query is not split at "&". Whether the folder
    // exists is not checked here, as the page itself reports that.
    if (!query.startsWith(PathKey))
        return {};
    const QString path = QUrl::fromPercentEncoding(query.mid(PathKey.size()).toUtf8());
    // A relative path would depend on the working directory of the program, so it counts as no
    // folder.
    if (!QDir::isAbsolutePath(path))
        return {};
    return path;
}

QString FolderOfListingAddress(const QUrl& url)
{
    if (url.scheme() != QLatin1String("lanternview") || url.path() != QLatin1String(FolderListingPageName))
        return {};
    // The query is taken still encoded because FolderOfListingQuery decodes it. Decoding twice
    // would damage names with a percent sign: "%2541" must give "%41", not "A".
    return FolderOfListingQuery(url.query(QUrl::FullyEncoded));
}

QString FolderListingSize(qint64 bytes, const QLocale& shownIn)
{
    // "1023 B", not "1.023 B", which a German reader takes for one byte.
    QLocale locale = shownIn;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Below 1024 the exact count is shown; from there on one decimal is kept, so 1024 gives "1,0
    // kB" in a German locale.
    if (bytes < 1024)
        return locale.toString(bytes) + QStringLiteral(" B");
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB"};
    // 1048524 bytes are 1023.949 kB and show as "1023,9 kB"; one byte more reaches 1023.95 and
    // moves on to "1,0 MB". PB is the last unit, so larger values stay in it.
    double value = double(bytes) / 1024;
    int unit = 0;
    // Rounded to one decimal, 1023.96 kB would read "1.024,0 kB".
    while (value >= 1023.95 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    return locale.toString(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QByteArray BuildFolderListingPage(const QString& folderPath)
{
    // Cleaning folds "//" and ".." in the text, so "/a/../b" becomes "/b/". The parent link below
    // relies on this form with exactly one slash at the end.
    const QString folder = WithSlash(QDir::cleanPath(folderPath));
    const QString title = QCoreApplication::translate("FolderListing", "Index von %1").arg(folder);
    QString html = PageStart(title);
    html += QStringLiteral("<h1>%1</h1>\n").arg(title.toHtmlEscaped());

    const QFileInfo info(folder);
    const QDir dir(folder);
    // The first problem found wins, from missing to unreadable. Execute permission is required as
    // well, because without it the names could be listed but not the size, date or type of the
    // entries.
    QString problem;
    if (!info.exists())
        problem = QCoreApplication::translate("FolderListing", "Den Ordner gibt es nicht (mehr).");
    else if (!info.isDir())
        problem = QCoreApplication::translate("FolderListing", "Das ist kein Ordner.");
    else if (!info.isReadable() || !info.isExecutable() || !dir.isReadable())
        problem = QCoreApplication::translate("FolderListing", "Der Ordner kann nicht gelesen werden: keine Berechtigung.");
    // A problem still yields a complete page, so the caller has something to show in each case.
    if (!problem.isEmpty()) {
        html += QStringLiteral("<p class=\"problem\">%1</p>\n").arg(problem.toHtmlEscaped());
        html += QStringLiteral("</body></html>\n");
        return html.toUtf8();
    }

    const QLocale locale = ProgramLocale();
    html += QStringLiteral("<table><thead><tr><th>%1</th><th class=\"size\">%2</th><th>%3</th></tr></thead>\n<tbody>\n")
                .arg(QCoreApplication::translate("FolderListing", "Name").toHtmlEscaped(),
                     QCoreApplication::translate("FolderListing", "Größe").toHtmlEscaped(),
                     QCoreApplication::translate("FolderListing", "Geändert").toHtmlEscaped());
    // The root has no parent and gets no such row.
    if (folder != QLatin1String("/")) {
        QString parent = folder;
        // The final slash must go first, or the search would find that one again: "/home/docs/" is
        // cut to "/home/docs" and then to "/home/". Keeping the slash found turns "/a/" into "/"
        // instead of an empty path.
        parent.chop(1);
        parent = parent.left(parent.lastIndexOf(QLatin1Char('/')) + 1);
        html += Row(QStringLiteral("parent"), FileAddress(parent), QStringLiteral(".."), {}, {});
    }
    // Folders first, each group by name as the user reads it; hidden entries
    // are listed too, as the user asked for the whole folder.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& entry : entries) {
        const QString modified = locale.toString(entry.lastModified(), QLocale::ShortFormat);
        // isDir follows symbolic links, so a link to a folder is shown as a folder. The slash on
        // the address marks it as one for whoever opens the link.
        if (entry.isDir()) {
            html += Row(QStringLiteral("folder"), FileAddress(folder + entry.fileName() + QLatin1Char('/')),
                        entry.fileName() + QLatin1Char('/'), {}, modified);
        } else {
            // QDir::System also brings in links whose target is gone. exists() is false for them,
            // so they are listed with size and date left blank.
            const QString size = entry.exists() ? FolderListingSize(entry.size(), locale) : QString();
            html += Row(QStringLiteral("file"), FileAddress(folder + entry.fileName()), entry.fileName(), size,
                        entry.exists() ? modified : QString());
        }
    }
    html += QStringLiteral("</tbody></table>\n");
    // Looks at the entries alone, so the note also appears when the table holds just the ".." row.
    if (entries.isEmpty())
        html += QStringLiteral("<p>%1</p>\n").arg(QCoreApplication::translate("FolderListing", "Der Ordner ist leer.").toHtmlEscaped());
    html += QStringLiteral("</body></html>\n");
    return html.toUtf8();
}

} // namespace lv
