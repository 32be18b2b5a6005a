/*
 * Maps a TStandardResult to its enumerator's spelling through a switch over string literals, so
 * the returned pointer stays valid for the whole run and the caller must not free it.
 */
#include "core/ResultCodes.h"

namespace lv {

const char* StandardResultName(TStandardResult result)
{
    // There is no default label, so a compiler that checks switches over enumerations can report
    // an enumerator without a case. A value outside the list leaves the switch and reaches the
    // fallback below.
    switch (result) {
    case rNoErr: return "rNoErr";
    case rNotStarted: return "rNotStarted";
    case rOk_NotChanged: return "rOk_NotChanged";
    case rOk: return "rOk";
    case rErr: return "rErr";
    case rParametersErr: return "rParametersErr";
    case rOutOfMemoryErr: return "rOutOfMemoryErr";
    case rInvalidLength: return "rInvalidLength";
    case rNoFilename: return "rNoFilename";
    case rInvalidPath: return "rInvalidPath";
    case rFileNotFound: return "rFileNotFound";
    case rCannotOpenFile: return "rCannotOpenFile";
    case rCannotCreateFile: return "rCannotCreateFile";
    case rFileReadErr: return "rFileReadErr";
    case rFileWriteErr: return "rFileWriteErr";
    case rCannotDeleteFile: return "rCannotDeleteFile";
    case rFolderNotFound: return "rFolderNotFound";
    case rInvalidStyle: return "rInvalidStyle";
    }
    return "?";
}

} // namespace lv
