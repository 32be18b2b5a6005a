// File-name sanitizing and the names proposed from page titles and
// addresses, on any bytes: a proposed name is a valid file name in both path
// styles, never starts with a dot, holds no invisible control, and
// sanitizing it again changes nothing.
#include "FuzzCheck.h"

#include "core/ExportNames.h"
#include "core/Files.h"
#include "core/Strings.h"

using namespace lv;

namespace {

bool HasInvisibleControl(const QString& name)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || (u >= 0x200B && u <= 0x200F)
            || u == 0x2060 || u == 0xFEFF)
            return true;
    }
    return false;
}

void CheckProposed(const QByteArray& proposed)
{
    LV_FUZZ_CHECK(!proposed.isEmpty());
    LV_FUZZ_CHECK(!proposed.startsWith('.'));
    const QString name = DecodeUtf8(proposed);
    LV_FUZZ_CHECK(IsValidFileName(name, TPathStyle::Posix));
    LV_FUZZ_CHECK(IsValidFileName(name, TPathStyle::Windows));
    LV_FUZZ_CHECK(IsValidFilePath(QStringLiteral("/tmp/") + name));
    LV_FUZZ_CHECK(!HasInvisibleControl(name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);

    for (const char16_t replacement : {u'_', char16_t(0)}) {
        QString name = DecodeUtf8(input);
        SanitizeFileName(name, replacement, 80);
        LV_FUZZ_CHECK(!name.startsWith(u'.'));
        LV_FUZZ_CHECK(!HasInvisibleControl(name));
        LV_FUZZ_CHECK(!ContainsAnyChar(name, FileNameForbiddenChars));
        if (!name.isEmpty())
            LV_FUZZ_CHECK(IsValidFileName(name, TPathStyle::Windows) || name.size() >= 256);
        QString again = name;
        LV_FUZZ_CHECK(!SanitizeFileName(again, replacement, 80));
        LV_FUZZ_CHECK(again == name);
    }

    CheckProposed(ProposedPdfFileName(input));
    CheckProposed(ProposedPngFileName(input));
    QByteArray address, title;
    fuzz::SplitAtNul(input, address, title);
    const QByteArray html = ProposedHtmlFileName(address, title);
    CheckProposed(html);
    LV_FUZZ_CHECK(html.endsWith(".html"));
    return 0;
}
