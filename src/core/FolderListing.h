#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUrl>

// The program's own listing of a local folder: plain HTML without a script,
// so it lists whether or not the user lets pages run JavaScript. The engine
// shows it for every main-frame load of a file: address that names a folder,
// served as the internal page "lanternview:folder?path=<folder>"; callers
// see the folder's file: address instead.

namespace lv {

// The internal page's name ("lanternview:folder?...").
inline constexpr char FolderListingPageName[] = "folder";

// The internal address that lists folderPath (an absolute local path; a
// missing final "/" is added): "lanternview:folder?path=%2Fhome%2Fu%2F" with
// every byte but letters, digits and "-._~" percent-encoded.
QUrl FolderListingAddress(const QString& folderPath);

// The folder an internal listing address names ("/home/u/"), empty when url
// is no listing address.
QString FolderOfListingAddress(const QUrl& url);

// The folder named by the query of a listing address ("path=..."), empty
// when it names none or a relative path.
QString FolderOfListingQuery(const QString& query);

// A file's size as the listing shows it: "512 B", "1,5 kB", "2,0 MB" (units
// of 1024, one decimal in the locale's form).
QString FolderListingSize(qint64 bytes, const QLocale& locale);

// The page listing folderPath now, in the program's language: "Index von
// <folder>" as title and heading, a link to the parent folder (none for "/"),
// then sub-folders and files, each group sorted by name, every name linking
// to the entry's file: address. A folder that cannot be read gets a page
// that says so.
QByteArray BuildFolderListingPage(const QString& folderPath);

} // namespace lv
