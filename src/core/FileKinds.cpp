#include "core/FileKinds.h"

#include "core/Strings.h"

#include <QFileInfo>
#include <QString>

namespace lv {

namespace {

bool IsDelimiter(char c, TPathStyle style)
{
    if (style == TPathStyle::Windows)
        return c == '\\' || c == '/' || c == ':';
    return c == '/';
}

bool IsViewableExtension(const QByteArray& ext)
{
    static const char* const viewable[] = {".lnk", ".xml", ".svg", ".js", ".htm", ".html",
                                           ".txt", ".ini", ".bat", ".pas", ".pdf", ".jpg",
                                           ".jpeg", ".png", ".gif", ".webp", ".bmp", ".ico"};
    for (const char* v : viewable)
        if (ext == v)
            return true;
    return false;
}

} // namespace

QByteArray FileExtensionLower(const QByteArray& name, TPathStyle style)
{
    qsizetype nameStart = 0;
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (IsDelimiter(name[i], style)) {
            nameStart = i + 1;
            break;
        }
    }
    const qsizetype dot = name.lastIndexOf('.');
    // A dot that starts the file name (".htaccess") marks a hidden name, not
    // an extension.
    if (dot <= nameStart)
        return {};
    QByteArray ext = name.mid(dot);
    LowerCaseAsciiInPlace(ext);
    return ext;
}

int GetFileKind(const QByteArray& name, TPathStyle style)
{
    if (name.isEmpty())
        return fkNotOpenable;
    // A zero byte cannot be in a path; the file system is not asked about it.
    if (!name.contains('\0') && QFileInfo(DecodeUtf8(name)).isDir())
        return fkFolder;
    const QByteArray ext = FileExtensionLower(name, style);
    if (ext == ".doc" || ext == ".docx")
        return fkWordDocument;
    if (IsViewableExtension(ext))
        return fkViewable;
    return fkNotOpenable;
}

} // namespace lv
