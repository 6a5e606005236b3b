/*
 * Implements the platform layer on Windows: drive letters and each drive's current folder, path
 * resolution, existence and size checks, file stamps, whole-file reads, write-then-rename
 * replacement, a per-folder lock file, and the folders searched for settings and markers. Paths
 * travel as std::u16string and are copied unit for unit into wchar_t strings just before each
 * Win32 call, then copied back the same way. Most path results pass through UpperDrive, so drive
 * letters compare equal whatever case was typed. WriteReplacing runs WriteWorkFile before
 * RenameOver, and a FolderLock holds its lock until it is destroyed. Failures leave the thread's
 * last-error value set, so LastErrorText can describe them afterwards.
 */
#include <windows.h>

#include <direct.h>
#include <stdlib.h>

#include <algorithm>
#include <cwchar>

#include "platform/platform.h"

namespace m2v::platform {

namespace fs = std::filesystem;

namespace {

// This assertion is what lets Wide and Utf16 copy code units one for one, so surrogate pairs pass
// through unchanged.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

constexpr char16_t kSep = u'\\';

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
std::u16string Utf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// Only ASCII a to z are folded, so u'd' becomes u'D' and every other character is returned as it
// is.
char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }
// Expects an already upper-cased letter; a lower-case letter returns false.
bool IsLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

// Builds the root of a drive, so 'D' gives "D:\".
std::u16string RootOf(char16_t drive) { return {drive, u':', kSep}; }

// Windows hands drive letters back in the case they were typed; callers compare them.
std::u16string UpperDrive(std::u16string path) {
  if (path.size() >= 2 && path[1] == u':') path[0] = UpperAscii(path[0]);
  return path;
}

// Never shortens the path below keep characters. With keep 3, "C:\" keeps the backslash that makes
// it a root, while "C:\A\\" becomes "C:\A". With keep 0 every trailing separator goes.
std::u16string WithoutTrailingSep(std::u16string path, std::size_t keep) {
  while (path.size() > keep && path.back() == kSep) path.pop_back();
  return path;
}

bool DriveInTable(char16_t drive) {
  drive = UpperAscii(drive);
  // Bit 0 of the mask is A, so 'C' tests bit 2. IsLetter is checked first, so the shift count
  // always stays within 0 to 25.
  return IsLetter(drive) && (GetLogicalDrives() & (DWORD{1} << (drive - u'A'))) != 0;
}

// "Insert a disk" boxes must not appear while an empty drive is probed.
class NoCriticalErrorBoxes {
 public:
  // The previous mode is saved here and restored by the destructor. The change covers only the
  // calling thread and only this object's scope.
  NoCriticalErrorBoxes() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
  ~NoCriticalErrorBoxes() { SetThreadErrorMode(previous_, nullptr); }
  NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
  NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;

 private:
  DWORD previous_ = 0;
};

// Resolves the path against the current drive and folder. When the buffer is too small, the call
// returns the size needed including the NUL, and the loop retries. For example, with a
// 260-character buffer and a 299-character result, the call returns 300, the buffer grows to 300,
// and the second call returns 299, which fits. An empty path gives nullopt.
std::optional<std::wstring> FullPathOf(const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);  // too small: `length` counts the terminating NUL too
  }
}

// The long-path prefix "\\?\" adds nothing to a drive-form path.
std::wstring WithoutLongPrefix(std::wstring path) {
  // Strips the prefix only from the "\\?\X:" form: at least six characters, with a colon at index
  // 5. "\\?\UNC\..." is left alone, so ToDrivePath later rejects it as a share.
  if (path.size() >= 6 && path.compare(0, 4, L"\\\\?\\") == 0 && path[5] == L':') {
    path.erase(0, 4);
  }
  return path;
}

DWORD AttributesOf(const std::u16string& path) {
  // An empty path counts as absent, and no system call is made.
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(Wide(path).c_str());
}

std::vector<std::u16string> ListEntries(const std::u16string& path, bool want_folders) {
  std::vector<std::u16string> names;
  if (path.empty()) return names;
  std::wstring pattern = Wide(path);
  // A trailing slash, backslash or colon already ends a folder or drive, so no separator is added.
  // For example, "D:" becomes "D:*", which lists D's current folder.
  if (pattern.back() != L'\\' && pattern.back() != L'/' && pattern.back() != L':') {
    pattern += L'\\';
  }
  pattern += L'*';

  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A missing folder, an unreadable folder and an empty folder all give an empty list and cannot
  // be told apart.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool device = (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
    // Folder mode keeps directories. File mode drops both directories and device entries.
    if (want_folders ? folder : (!folder && !device)) names.push_back(Utf16(name));
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // Sorts by raw UTF-16 code unit, so the order is case-sensitive: "Z" comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Windows asks the system for every path; there is nothing to keep.

std::vector<char16_t> Drives() {
  std::vector<char16_t> letters;
  // Letters come out in order from A to Z, one for each set bit among the low 26.
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((mask & (DWORD{1} << i)) != 0) letters.push_back(static_cast<char16_t>(u'A' + i));
  }
  return letters;
}

// A drive is selectable only if it is in the drive table and its root can be searched. A drive
// with no medium fails the search.
bool CanSelectDrive(char16_t drive) {
  drive = UpperAscii(drive);
  if (!DriveInTable(drive)) return false;
  // The guard lasts until return, so probing an empty removable drive fails quietly.
  const NoCriticalErrorBoxes quiet;
  const std::wstring pattern = {static_cast<wchar_t>(drive), L':', L'\\', L'*'};
  WIN32_FIND_DATAW data;
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find != INVALID_HANDLE_VALUE) {
    FindClose(find);
    return true;
  }
  // A freshly formatted medium has nothing in its root, yet it can be read.
  return GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool SetCurrentDrive(char16_t drive) {
  drive = UpperAscii(drive);
  if (!CanSelectDrive(drive)) return false;
  // _chdrive numbers drives from 1 for A, so 'C' gives 3. It returns 0 on success.
  return _chdrive(drive - u'A' + 1) == 0;
}

char16_t CurrentDrive() {
  // _getdrive uses the same numbering, with 1 for A.
  const int drive = _getdrive();
  // 0 when the process works in a network share without a letter; C: is what such a
  // process would have seen as its drive under the old tools.
  return drive >= 1 && drive <= 26 ? static_cast<char16_t>(u'A' + drive - 1) : u'C';
}

std::u16string CurrentFolder(char16_t drive) {
  drive = UpperAscii(drive);
  // The runtime rejects an absent drive as an invalid parameter, which may end the program.
  if (!DriveInTable(drive)) return RootOf(drive);
  // With a null buffer, _wgetdcwd allocates the result itself, and it is released with free below.
  wchar_t* folder = _wgetdcwd(drive - u'A' + 1, nullptr, 0);
  if (folder == nullptr) return RootOf(drive);
  std::u16string result = Utf16(folder);
  free(folder);
  // Keep 3 leaves a root such as "C:\" whole but turns "C:\WORK\" into "C:\WORK".
  return WithoutTrailingSep(UpperDrive(result), 3);
}

bool SetCurrentFolder(const std::u16string& path) {
  // The path is resolved first, so a relative path is checked and entered against the current
  // folder.
  const std::u16string full = FullPath(path);
  if (full.empty() || !FolderExists(full)) return false;
  // _wchdir, unlike SetCurrentDirectoryW, also records the folder as its drive's own
  // current folder, which "D:x" and _wgetdcwd read back.
  return _wchdir(Wide(full).c_str()) == 0;
}

std::u16string FullPath(const std::u16string& path) {
  const std::optional<std::wstring> full = FullPathOf(Wide(path));
  // Gives an empty string when resolution fails, and that includes empty input.
  return full ? UpperDrive(Utf16(*full)) : std::u16string();
}

std::optional<fs::path> ToHostPath(const std::u16string& path) {
  // Only a path with a colon in second place is checked against the drive table. Relative paths
  // and share paths pass through unchanged.
  if (path.size() >= 2 && path[1] == u':' && !DriveInTable(path[0])) return std::nullopt;
  return fs::path(Wide(path));
}

std::optional<std::u16string> ToDrivePath(const fs::path& host) {
  const std::optional<std::wstring> full = FullPathOf(WithoutLongPrefix(host.wstring()));
  // Any resolved path that does not start with a letter and colon is refused. That covers
  // "\\server\share" paths and strings shorter than three characters.
  if (!full || full->size() < 3 || (*full)[1] != L':') return std::nullopt;  // a share
  return UpperDrive(Utf16(*full));
}

// Typed paths already are in drive form on Windows, so they come back unchanged.
std::u16string ToDriveForm(const std::u16string& typed) { return typed; }

bool FolderExists(const std::u16string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::u16string& path) {
  const DWORD attributes = AttributesOf(path);
  // Devices are excluded along with folders, so only ordinary files count.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool EntryExists(const std::u16string& path) {
  return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolder(const std::u16string& path) {
  return !path.empty() && CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

// Returns -1 for an empty path, a failed query, a folder or a device. The two 32-bit halves are
// joined, so high 1 and low 0 give 4294967296.
std::int64_t FileSize(const std::u16string& path) {
  if (path.empty()) return -1;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return -1;
  return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

std::optional<FileStamp> StampOf(const std::u16string& path) {
  if (path.empty()) return std::nullopt;
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open, so only a file gets past.
  const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  // The first query supplies the volume serial, file index and size. The second supplies the
  // last-write and change times. The type check drops handles that are not on disk.
  const bool ok = GetFileInformationByHandle(file, &info) != 0 &&
                  GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) != 0 &&
                  GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  // FILETIME counts 100 ns from 1601-01-01.
  constexpr std::int64_t kFrom1601 = 116444736000000000;
  // A tick value equal to kFrom1601 gives 0, and one tick later gives 100.
  auto nanoseconds = [](std::int64_t ticks) { return (ticks - kFrom1601) * 100; };
  FileStamp stamp;
  // Together, volume and file_id identify the file independently of the path used to open it.
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file_id = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  stamp.size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  stamp.modified_ns = nanoseconds(basic.LastWriteTime.QuadPart);
  stamp.changed_ns = nanoseconds(basic.ChangeTime.QuadPart);
  return stamp;
}

std::optional<std::string> ReadRegularFile(const std::u16string& path, ReadRefusal& refusal) {
  // Starts as kCannotOpen, so each early exit without a more specific reason reports that. Every
  // failure path also sets the last error.
  refusal = ReadRefusal::kCannotOpen;
  if (path.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  // Folders are caught before opening, so they get their own refusal kind rather than kCannotOpen.
  if (FolderExists(path)) {
    refusal = ReadRefusal::kFolder;
    SetLastError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // A pipe, a console or a device would be waited on.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    refusal = ReadRefusal::kNotAFile;
    SetLastError(ERROR_BAD_FILE_TYPE);
    return std::nullopt;
  }
  std::string bytes;
  // Reads in 64 KiB blocks from the stack until ReadFile reports zero bytes, which marks end of
  // file.
  char block[65536];
  for (;;) {
    DWORD done = 0;
    if (ReadFile(file, block, sizeof block, &done, nullptr) == 0) {
      // The error is saved before CloseHandle can overwrite it, then restored.
      const DWORD error = GetLastError();
      CloseHandle(file);
      refusal = ReadRefusal::kReadError;
      SetLastError(error);
      return std::nullopt;
    }
    if (done == 0) break;
    bytes.append(block, done);
  }
  CloseHandle(file);
  refusal = ReadRefusal::kNone;
  return bytes;
}

bool RemoveFile(const std::u16string& path) {
  return !path.empty() && DeleteFileW(Wide(path).c_str()) != 0;
}

// The target is only checked for emptiness here. The bytes go to the work file, and the target
// stays untouched.
bool WriteWorkFile(const std::u16string& target, const std::u16string& work, std::string_view bytes,
                   bool durable) {
  if (target.empty() || work.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const std::wstring from = Wide(work);
  // A stale work file, or a link planted under its name, goes: DeleteFileW removes a reparse
  // point itself, never what it points at.
  const DWORD attributes = GetFileAttributesW(from.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A real folder under the work name is refused. A folder that is a reparse point is removed as
    // the link itself, through RemoveDirectoryW.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
    // The read-only flag is cleared first, because a read-only file cannot be deleted.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      SetFileAttributesW(from.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                             ? RemoveDirectoryW(from.c_str())
                             : DeleteFileW(from.c_str());
    if (!removed) return false;
  }
  // CREATE_NEW fails if something has appeared under the name since the deletion. Share mode 0
  // keeps other openers out while the file is written.
  const HANDLE file = CreateFileW(from.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    // Each write is capped at 1 GiB so the count fits a DWORD; 3 GiB goes out in three writes.
    // Requiring done > 0 stops the loop if a write makes no progress.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    written = WriteFile(file, bytes.data(), chunk, &done, nullptr) != 0 && done > 0;
    bytes.remove_prefix(done);
  }
  // Flushes to the device only when durable is set.
  written = written && (!durable || FlushFileBuffers(file) != 0);
  // A close failure replaces the saved error only when every earlier step succeeded, so the caller
  // sees the first failure's code.
  DWORD error = GetLastError();
  if (CloseHandle(file) == 0 && written) {
    written = false;
    error = GetLastError();
  }
  if (!written) {
    // Removes the partial work file, then restores the error that DeleteFileW may have
    // overwritten.
    DeleteFileW(from.c_str());
    SetLastError(error);
  }
  return written;
}

bool RenameOver(const std::u16string& work, const std::u16string& target, bool durable) {
  if (target.empty() || work.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // MoveFileExW replaces the entry under the target's name; a link standing there is not
  // followed.
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  return MoveFileExW(Wide(work).c_str(), Wide(target).c_str(), flags) != 0;
}

bool WriteReplacing(const std::u16string& target, const std::u16string& work,
                    std::string_view bytes, bool durable) {
  // The target is replaced only once the work file is complete, so any failure leaves the old
  // target intact. If the rename fails, the work file is removed and the rename's error is
  // restored.
  if (!WriteWorkFile(target, work, bytes, durable)) return false;
  if (!RenameOver(work, target, durable)) {
    const DWORD error = GetLastError();
    DeleteFileW(Wide(work).c_str());
    SetLastError(error);
    return false;
  }
  return true;
}

std::u16string LastErrorText() {
  // The error is read before any other call can change it.
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  // The system allocates the text, and LocalFree releases it.
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = size > 0 ? std::wstring(text, size) : std::wstring();
  LocalFree(text);
  // Trims trailing line breaks, spaces and periods, so "Access is denied.\r\n" becomes "Access is
  // denied".
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  // If the system has no text for the code, the message falls back to the number, for example
  // "error 5".
  if (message.empty()) message = L"error " + std::to_wstring(error);
  return Utf16(message);
}

bool CanWrite(const std::u16string& path) {
  if (path.empty()) return false;
  // Opening for writing changes nothing; FILE_FLAG_BACKUP_SEMANTICS lets a folder open, and
  // write access to a folder is the right to add entries to it.
  const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // A path that is missing, in use without sharing, or denied all give false.
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// Upper-cases the absolute path to make a comparison key. It is empty when the path cannot be
// resolved.
std::u16string PathKey(const std::u16string& path) {
  std::optional<std::wstring> full = FullPathOf(Wide(path));
  if (!full || full->empty()) return {};
  // Upper case by the system's table, as the file system compares names.
  CharUpperBuffW(full->data(), static_cast<DWORD>(full->size()));
  return std::u16string(full->begin(), full->end());
}

bool SamePath(const std::u16string& a, const std::u16string& b) {
  const std::u16string key = PathKey(a);
  // Two unresolvable paths give two empty keys, and those are never treated as the same path.
  return !key.empty() && key == PathKey(b);
}

FolderLock::FolderLock(const std::u16string& folder, std::chrono::milliseconds wait) {
  // Failures leave state_ at its default and describe the cause in reason_. Only a time-out sets
  // kBusy, and only success sets kLocked.
  if (folder.empty()) {
    reason_ = u"フォルダがありません";
    return;
  }
  std::wstring path = Wide(folder);
  if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
  path += Wide(kLockFileName);
  // A single deadline covers both the open retries and the lock retries, so the whole constructor
  // waits at most about wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto out_of_time = [&] { return std::chrono::steady_clock::now() >= deadline; };
  HANDLE file = INVALID_HANDLE_VALUE;
  for (;;) {
    // Shared with every other run: what excludes is the lock of its first byte.
    file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    // Earlier versions held the file open alone while they worked.
    if (error != ERROR_SHARING_VIOLATION) {
      const DWORD attributes = GetFileAttributesW(path.c_str());
      reason_ =
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
              ? u"フォルダです"
              : LastErrorText();
      return;
    }
    if (out_of_time()) {
      state_ = State::kBusy;
      return;
    }
    // Polls every 10 ms until the deadline.
    Sleep(10);
  }
  // Refuses a name that opens something other than a disk file.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    reason_ = u"通常のファイルではありません";
    CloseHandle(file);
    return;
  }
  for (;;) {
    OVERLAPPED first_byte{};
    // The zeroed OVERLAPPED sets offset 0, so byte 0 is locked exclusively.
    // LOCKFILE_FAIL_IMMEDIATELY hands the waiting to this loop and its deadline.
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &first_byte) != 0) {
      // The handle is kept as an integer and cast back in the destructor.
      handle_ = reinterpret_cast<std::intptr_t>(file);
      state_ = State::kLocked;
      return;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      reason_ = LastErrorText();
      break;
    }
    if (out_of_time()) {
      state_ = State::kBusy;
      break;
    }
    Sleep(10);
  }
  // Reached on time-out or on a lock error. Closing the handle drops the file without holding any
  // lock.
  CloseHandle(file);
}

FolderLock::~FolderLock() {
  // Closing the handle gives the lock up; the file stays for the next run.
  if (state_ == State::kLocked) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

namespace {

// %LOCALAPPDATA%\mirta2vesk, the user's own folder; empty when the variable is not set.
std::u16string UserFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  // An unset or empty variable gives an empty string, so no folder under the current directory is
  // used.
  if (local == nullptr || *local == L'\0') return {};
  // Trailing separators are stripped before the name is appended, so the backslash is never
  // doubled.
  return WithoutTrailingSep(UpperDrive(Utf16(local)), 0) + u"\\mirta2vesk";
}

// The folder a system-folder getter reports; empty when the call fails (no WOW64 folder on
// 32-bit Windows).
std::u16string SystemFolder(UINT(WINAPI* get)(LPWSTR, UINT)) {
  std::wstring buffer(MAX_PATH, L'\0');
  // When the buffer is too small, the getter returns the size needed including the NUL, so one
  // retry is enough. A zero or still-too-large length gives an empty string.
  UINT length = get(buffer.data(), static_cast<UINT>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length);
    length = get(buffer.data(), static_cast<UINT>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  return WithoutTrailingSep(UpperDrive(Utf16(buffer)), 0);
}

}  // namespace

std::u16string SysDir() {
  // The variable overrides the system folders. Its value is resolved to a full path, with the raw
  // text used if resolution fails.
  if (const wchar_t* own = _wgetenv(L"MIRTA2VESK_SYSDIR"); own != nullptr && *own != L'\0') {
    const std::u16string full = FullPath(Utf16(own));
    return WithoutTrailingSep(full.empty() ? Utf16(own) : full, 0);
  }
  // Installers of the 32-bit era put the settings file where a 32-bit program sees the
  // system folder; on 64-bit Windows that is the WOW64 folder. It does not exist on
  // 32-bit Windows, where the call fails.
  for (const auto get : {GetSystemWow64DirectoryW, GetSystemDirectoryW}) {
    // The first non-empty result wins, with the WOW64 folder tried before the system folder.
    if (std::u16string folder = SystemFolder(get); !folder.empty()) return folder;
  }
  return {};
}

// Removes only trailing U+0020, so u"AB  " becomes u"AB", and an empty or all-space text becomes
// empty.
std::u16string QPRTrim(const std::u16string& text) {
  const std::size_t end = text.find_last_not_of(u' ');
  return end == std::u16string::npos ? std::u16string() : text.substr(0, end + 1);
}

std::u16string ProgramFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // A truncated name returns the full buffer size, so the buffer doubles and the call is
    // repeated.
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);  // truncated
  }
  // The long prefix is removed and the drive letter upper-cased, then everything after the last
  // backslash, the file name, is cut off.
  const std::u16string file = UpperDrive(Utf16(WithoutLongPrefix(buffer)));
  const std::size_t sep = file.find_last_of(kSep);
  if (sep == std::u16string::npos) return {};
  return WithoutTrailingSep(file.substr(0, sep), 0);
}

std::vector<std::u16string> SettingFolders() {
  std::vector<std::u16string> folders;
  // With the override set, the list holds only that folder.
  if (const wchar_t* own = _wgetenv(L"MIRTA2VESK_SYSDIR"); own != nullptr && *own != L'\0') {
    return {SysDir()};
  }
  for (const auto get : {GetSystemWow64DirectoryW, GetSystemDirectoryW}) {
    std::u16string folder = SystemFolder(get);
    // The WOW64 and system folders are added in that order, with a duplicate skipped. The user
    // folder comes last.
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  }
  if (std::u16string user = UserFolder(); !user.empty()) folders.push_back(std::move(user));
  return folders;
}

std::vector<std::u16string> MarkerFolders() {
  if (const wchar_t* own = _wgetenv(L"MIRTA2VESK_SYSDIR"); own != nullptr && *own != L'\0') {
    return {SysDir()};
  }
  std::vector<std::u16string> folders;
  // Without the override, the list is the program's folder and then the user folder, each included
  // only if it is non-empty.
  if (std::u16string program = ProgramFolder(); !program.empty()) {
    folders.push_back(std::move(program));
  }
  if (std::u16string user = UserFolder(); !user.empty()) folders.push_back(std::move(user));
  return folders;
}

std::vector<std::u16string> ListFolders(const std::u16string& path) {
  // Gives the sub-folder names in code-unit order, without "." and "..".
  return ListEntries(path, true);
}

std::vector<std::u16string> ListFiles(const std::u16string& path) {
  // Gives the file names in code-unit order, leaving out folders and devices.
  return ListEntries(path, false);
}

}  // namespace m2v::platform
