// The run-time error numbers that a RuntimeError carries and the default error report shows,
// as the toolkit, the program and the copy routine raise or record them. They are a numbering
// of their own: DOS's error codes are dos::err, and a DOS code is never a run-time error
// number (DOS's 2 "file not found" is run-time error 53, its 3 "path not found" is 76).
#pragma once

namespace forms::rt {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
inline constexpr int kUnprintableError = 255;
inline constexpr int kInvalidScreenMode = 271;
inline constexpr int kNoSuchArrayElement = 340;
inline constexpr int kNotAnArray = 343;
inline constexpr int kArrayIndexRequired = 344;
inline constexpr int kObjectUnloaded = 364;
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kInvalidPropertyArrayIndex = 381;
inline constexpr int kFormMinimizedOrMaximized = 384;
inline constexpr int kFormAlreadyDisplayed = 400;
inline constexpr int kModalFormDisplayed = 401;
inline constexpr int kPropertyNotFound = 422;
inline constexpr int kPropertyOrControlNotFound = 423;
inline constexpr int kObjectRequired = 424;
inline constexpr int kInvalidObjectUse = 425;

}  // namespace forms::rt
