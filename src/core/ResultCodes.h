#pragma once

#include <cstdint>

namespace lv {

// Outcomes of the file layer and the other routines that report one instead
// of raising. rOk is success; rOk_NotChanged a success that had nothing to
// do; everything else says what failed. The names reach messages (a file
// that could not be written names its outcome), so they stay as they are.
enum class TStandardResult : std::uint8_t {
    rNoErr,
    rNotStarted,
    rOk_NotChanged,
    rOk,
    rErr,
    rParametersErr,
    rOutOfMemoryErr,
    rInvalidLength,
    rNoFilename,
    rInvalidPath,
    rFileNotFound,
    rCannotOpenFile,
    rCannotCreateFile,
    rFileReadErr,
    rFileWriteErr,
    rCannotDeleteFile,
    rFolderNotFound,
    rInvalidStyle,
};

// The short names, usable without the enumeration prefix.
inline constexpr TStandardResult rNoErr = TStandardResult::rNoErr;
inline constexpr TStandardResult rNotStarted = TStandardResult::rNotStarted;
inline constexpr TStandardResult rOk_NotChanged = TStandardResult::rOk_NotChanged;
inline constexpr TStandardResult rOk = TStandardResult::rOk;
inline constexpr TStandardResult rErr = TStandardResult::rErr;
inline constexpr TStandardResult rParametersErr = TStandardResult::rParametersErr;
inline constexpr TStandardResult rOutOfMemoryErr = TStandardResult::rOutOfMemoryErr;
inline constexpr TStandardResult rInvalidLength = TStandardResult::rInvalidLength;
inline constexpr TStandardResult rNoFilename = TStandardResult::rNoFilename;
inline constexpr TStandardResult rInvalidPath = TStandardResult::rInvalidPath;
inline constexpr TStandardResult rFileNotFound = TStandardResult::rFileNotFound;
inline constexpr TStandardResult rCannotOpenFile = TStandardResult::rCannotOpenFile;
inline constexpr TStandardResult rCannotCreateFile = TStandardResult::rCannotCreateFile;
inline constexpr TStandardResult rFileReadErr = TStandardResult::rFileReadErr;
inline constexpr TStandardResult rFileWriteErr = TStandardResult::rFileWriteErr;
inline constexpr TStandardResult rCannotDeleteFile = TStandardResult::rCannotDeleteFile;
inline constexpr TStandardResult rFolderNotFound = TStandardResult::rFolderNotFound;
inline constexpr TStandardResult rInvalidStyle = TStandardResult::rInvalidStyle;

// The member name ("rOk"), for messages and test output; "?" for none.
const char* StandardResultName(TStandardResult result);

} // namespace lv
