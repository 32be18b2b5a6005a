#pragma once

#include <cstdint>

namespace lv {

// Result codes of the file layer and the other routines that report an outcome
// instead of raising. The ordinals are fixed: rOk is 9.
enum class TStandardResult : std::uint8_t {
    rNoErr,                    // 0
    rFctCall,                  // 1
    rNotStarted,               // 2
    rRunning,                  // 3
    rPaused,                   // 4
    rToTerminate,              // 5
    rOk_Terminated,            // 6
    rOk_Finished,              // 7
    rOk_NotChanged,            // 8
    rOk,                       // 9
    rErr,                      // 10
    rErr_Handled,              // 11
    rErr_seeOther,             // 12
    rParametersErr,            // 13
    rObjectNIL,                // 14
    rInternalErr,              // 15
    rUnknownName,              // 16
    rErrorTrackerMissing,      // 17
    rOutOfMemoryErr,           // 18
    rInvalidLength,            // 19
    rDataError,                // 20
    rNoData,                   // 21
    rDataIncomplete,           // 22
    rDataContainsZeros,        // 23
    rEmptyString,              // 24
    rLineTooLong,              // 25
    rNoCrLfFound,              // 26
    rInvalidEncoding,          // 27
    rNotANumber,               // 28
    rNumberIsZero,             // 29
    rNumberIsZeroOrNegative,   // 30
    rNumberIsNegative,         // 31
    rNumberTooBig,             // 32
    rDateErr,                  // 33
    rNoFilename,               // 34
    rInvalidFilename,          // 35
    rNoPath,                   // 36
    rInvalidPath,              // 37
    rFileNotFound,             // 38
    rFileAlreadyExists,        // 39
    rCannotOpenFile,           // 40
    rCannotCreateFile,         // 41
    rFileNotOpen,              // 42
    rFileAlreadyOpen,          // 43
    rFileEmpty,                // 44
    rFileReadErr,              // 45
    rFileWriteErr,             // 46
    rPosOutsideFileSize,       // 47
    rFileTimeChanged,          // 48
    rFileTimeUnchanged,        // 49
    rCannotDeleteFile,         // 50
    rCannotRenameFile,         // 51
    rCannotReadFileAttributes, // 52
    rCannotSetFileAttributes,  // 53
    rCannotCopyFile,           // 54
    rFolderNotFound,           // 55
    rCannotCreateFolder,       // 56
    rRegistryWriteErr,         // 57
    rDuplicateID,              // 58
    rDifferentID,              // 59
    rDatabaseNotFound,         // 60
    rDataTableNotFound,        // 61
    rDatasetNotFound,          // 62
    rWrongAffiliation,         // 63
    rWrongChecksum,            // 64
    rDLLNotFound,              // 65
    rDLLFunctionNotFound,      // 66
    rDLLError,                 // 67
    rXmlTagMissing,            // 68
    rHtmlTagMissing,           // 69
    rBodyTagMissing,           // 70
    rStartTagMissing,          // 71
    rEndTagMissing,            // 72
    rStructureErr,             // 73
    rForbiddenTag,             // 74
    rUnknownStyle,             // 75
    rInvalidStyle,             // 76
};

// The short names, usable without the enumeration prefix.
inline constexpr TStandardResult rNoErr = TStandardResult::rNoErr;
inline constexpr TStandardResult rFctCall = TStandardResult::rFctCall;
inline constexpr TStandardResult rNotStarted = TStandardResult::rNotStarted;
inline constexpr TStandardResult rRunning = TStandardResult::rRunning;
inline constexpr TStandardResult rPaused = TStandardResult::rPaused;
inline constexpr TStandardResult rToTerminate = TStandardResult::rToTerminate;
inline constexpr TStandardResult rOk_Terminated = TStandardResult::rOk_Terminated;
inline constexpr TStandardResult rOk_Finished = TStandardResult::rOk_Finished;
inline constexpr TStandardResult rOk_NotChanged = TStandardResult::rOk_NotChanged;
inline constexpr TStandardResult rOk = TStandardResult::rOk;
inline constexpr TStandardResult rErr = TStandardResult::rErr;
inline constexpr TStandardResult rErr_Handled = TStandardResult::rErr_Handled;
inline constexpr TStandardResult rErr_seeOther = TStandardResult::rErr_seeOther;
inline constexpr TStandardResult rParametersErr = TStandardResult::rParametersErr;
inline constexpr TStandardResult rObjectNIL = TStandardResult::rObjectNIL;
inline constexpr TStandardResult rInternalErr = TStandardResult::rInternalErr;
inline constexpr TStandardResult rUnknownName = TStandardResult::rUnknownName;
inline constexpr TStandardResult rErrorTrackerMissing = TStandardResult::rErrorTrackerMissing;
inline constexpr TStandardResult rOutOfMemoryErr = TStandardResult::rOutOfMemoryErr;
inline constexpr TStandardResult rInvalidLength = TStandardResult::rInvalidLength;
inline constexpr TStandardResult rDataError = TStandardResult::rDataError;
inline constexpr TStandardResult rNoData = TStandardResult::rNoData;
inline constexpr TStandardResult rDataIncomplete = TStandardResult::rDataIncomplete;
inline constexpr TStandardResult rDataContainsZeros = TStandardResult::rDataContainsZeros;
inline constexpr TStandardResult rEmptyString = TStandardResult::rEmptyString;
inline constexpr TStandardResult rLineTooLong = TStandardResult::rLineTooLong;
inline constexpr TStandardResult rNoCrLfFound = TStandardResult::rNoCrLfFound;
inline constexpr TStandardResult rInvalidEncoding = TStandardResult::rInvalidEncoding;
inline constexpr TStandardResult rNotANumber = TStandardResult::rNotANumber;
inline constexpr TStandardResult rNumberIsZero = TStandardResult::rNumberIsZero;
inline constexpr TStandardResult rNumberIsZeroOrNegative = TStandardResult::rNumberIsZeroOrNegative;
inline constexpr TStandardResult rNumberIsNegative = TStandardResult::rNumberIsNegative;
inline constexpr TStandardResult rNumberTooBig = TStandardResult::rNumberTooBig;
inline constexpr TStandardResult rDateErr = TStandardResult::rDateErr;
inline constexpr TStandardResult rNoFilename = TStandardResult::rNoFilename;
inline constexpr TStandardResult rInvalidFilename = TStandardResult::rInvalidFilename;
inline constexpr TStandardResult rNoPath = TStandardResult::rNoPath;
inline constexpr TStandardResult rInvalidPath = TStandardResult::rInvalidPath;
inline constexpr TStandardResult rFileNotFound = TStandardResult::rFileNotFound;
inline constexpr TStandardResult rFileAlreadyExists = TStandardResult::rFileAlreadyExists;
inline constexpr TStandardResult rCannotOpenFile = TStandardResult::rCannotOpenFile;
inline constexpr TStandardResult rCannotCreateFile = TStandardResult::rCannotCreateFile;
inline constexpr TStandardResult rFileNotOpen = TStandardResult::rFileNotOpen;
inline constexpr TStandardResult rFileAlreadyOpen = TStandardResult::rFileAlreadyOpen;
inline constexpr TStandardResult rFileEmpty = TStandardResult::rFileEmpty;
inline constexpr TStandardResult rFileReadErr = TStandardResult::rFileReadErr;
inline constexpr TStandardResult rFileWriteErr = TStandardResult::rFileWriteErr;
inline constexpr TStandardResult rPosOutsideFileSize = TStandardResult::rPosOutsideFileSize;
inline constexpr TStandardResult rFileTimeChanged = TStandardResult::rFileTimeChanged;
inline constexpr TStandardResult rFileTimeUnchanged = TStandardResult::rFileTimeUnchanged;
inline constexpr TStandardResult rCannotDeleteFile = TStandardResult::rCannotDeleteFile;
inline constexpr TStandardResult rCannotRenameFile = TStandardResult::rCannotRenameFile;
inline constexpr TStandardResult rCannotReadFileAttributes = TStandardResult::rCannotReadFileAttributes;
inline constexpr TStandardResult rCannotSetFileAttributes = TStandardResult::rCannotSetFileAttributes;
inline constexpr TStandardResult rCannotCopyFile = TStandardResult::rCannotCopyFile;
inline constexpr TStandardResult rFolderNotFound = TStandardResult::rFolderNotFound;
inline constexpr TStandardResult rCannotCreateFolder = TStandardResult::rCannotCreateFolder;
inline constexpr TStandardResult rRegistryWriteErr = TStandardResult::rRegistryWriteErr;
inline constexpr TStandardResult rDuplicateID = TStandardResult::rDuplicateID;
inline constexpr TStandardResult rDifferentID = TStandardResult::rDifferentID;
inline constexpr TStandardResult rDatabaseNotFound = TStandardResult::rDatabaseNotFound;
inline constexpr TStandardResult rDataTableNotFound = TStandardResult::rDataTableNotFound;
inline constexpr TStandardResult rDatasetNotFound = TStandardResult::rDatasetNotFound;
inline constexpr TStandardResult rWrongAffiliation = TStandardResult::rWrongAffiliation;
inline constexpr TStandardResult rWrongChecksum = TStandardResult::rWrongChecksum;
inline constexpr TStandardResult rDLLNotFound = TStandardResult::rDLLNotFound;
inline constexpr TStandardResult rDLLFunctionNotFound = TStandardResult::rDLLFunctionNotFound;
inline constexpr TStandardResult rDLLError = TStandardResult::rDLLError;
inline constexpr TStandardResult rXmlTagMissing = TStandardResult::rXmlTagMissing;
inline constexpr TStandardResult rHtmlTagMissing = TStandardResult::rHtmlTagMissing;
inline constexpr TStandardResult rBodyTagMissing = TStandardResult::rBodyTagMissing;
inline constexpr TStandardResult rStartTagMissing = TStandardResult::rStartTagMissing;
inline constexpr TStandardResult rEndTagMissing = TStandardResult::rEndTagMissing;
inline constexpr TStandardResult rStructureErr = TStandardResult::rStructureErr;
inline constexpr TStandardResult rForbiddenTag = TStandardResult::rForbiddenTag;
inline constexpr TStandardResult rUnknownStyle = TStandardResult::rUnknownStyle;
inline constexpr TStandardResult rInvalidStyle = TStandardResult::rInvalidStyle;

// The member name ("rOk"), for messages and test output; "?" out of range.
const char* StandardResultName(TStandardResult result);

} // namespace lv
