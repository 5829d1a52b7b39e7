// The Windows side of the seam: version test, display scaling, common
// controls, threads, handles, alerts, beeps, system messages and memory.
#include <windows.h>
// windows.h first: commctrl.h depends on it.
#include <commctrl.h>

#include "module/platform/alert_log.h"
#include "module/platform/platform.h"
#include "module/platform/system_side.h"
#include "module/platform/windows/activation_context.h"
#include "module/platform/windows/wide_text.h"

namespace Vireo::Platform {

namespace Side {

// Returns 0 when the query fails, which is the "unknown" value the shared TotalPhysicalMemory
// receives once neither override is set.
uint64_t QueryPhysicalMemory() {
  MEMORYSTATUSEX status{};
  // dwLength must hold the structure's size before the call, or GlobalMemoryStatusEx refuses it.
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) == FALSE) return 0;
  return status.ullTotalPhys;
}

void FillProcessHandles(ProcessHandles& handles, void* moduleInstance) {
  handles.moduleInstance = moduleInstance;
  // GetModuleHandleW(nullptr) names the executable that hosts this module, recorded beside the
  // module's own instance.
  handles.hostModule = GetModuleHandleW(nullptr);
  handles.processHeap = GetProcessHeap();
}

}  // namespace Side

// Builds a condition mask asking that the running system's major, minor and service-pack numbers
// be at least the given ones; VerifyVersionInfoW returns FALSE when they are not or the check
// cannot be made.
bool IsSystemVersionAtLeast(uint32_t major, uint32_t minor, uint16_t servicePack) {
  OSVERSIONINFOEXW wanted{};
  wanted.dwOSVersionInfoSize = sizeof wanted;
  wanted.dwMajorVersion = major;
  wanted.dwMinorVersion = minor;
  wanted.wServicePackMajor = servicePack;
  ULONGLONG condition = 0;
  condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
  condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                            condition) != FALSE;
}

void MakeProcessDpiAware() {
  // Held for the whole function, so the library is loaded inside the module's activation context
  // and the context is left on every return path.
  const ScopedModuleActivation activation;
  // Looked up at run time so that a user32 without SetProcessDPIAware is simply skipped.
  HMODULE user = LoadLibraryW(L"user32.dll");
  if (user == nullptr) return;
  using SetAwareProc = BOOL(WINAPI*)();
  // The exported address is cast to its documented signature.
  auto setAware = reinterpret_cast<SetAwareProc>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware")));
  if (setAware != nullptr) setAware();
  // Balances the LoadLibraryW above; reached only when loading succeeded.
  FreeLibrary(user);
}

void InitCommonControls() {
  // Registered inside the module's activation context, as in MakeProcessDpiAware; the result of
  // InitCommonControlsEx is not checked.
  const ScopedModuleActivation activation;
  INITCOMMONCONTROLSEX classes{};
  classes.dwSize = 8;
  classes.dwICC = 0x7FF;
  InitCommonControlsEx(&classes);
}

uint32_t CurrentThreadId() {
  return GetCurrentThreadId();
}

WindowHandle ActiveWindow() {
  return GetActiveWindow();
}

void ShowErrorAlert(WindowHandle owner, const std::string& title, const std::string& message) {
  // With FRINGE_ALERT_LOG set the alert only goes to the log and no box is shown, so a test run
  // never waits on a dialog.
  if (DivertAlert(title, message)) return;
  auto* window = static_cast<HWND>(owner);
  // OK button, stop icon, task-modal, brought to the foreground.
  constexpr UINT kWideFlags = 0x12010;
  constexpr UINT kNarrowFlags = 0x02010;
  // Systems from 5.1 get the UTF-16 call with converted texts; older ones get the UTF-8 bytes
  // unconverted through the narrow call.
  if (IsSystemVersionAtLeast(5, 1, 0)) {
    MessageBoxW(window, WideFromUtf8(message).c_str(), WideFromUtf8(title).c_str(), kWideFlags);
  } else {
    MessageBoxA(window, message.c_str(), title.c_str(), kNarrowFlags);
  }
}

void BeepExclamation() {
  // Diverted the same way as alerts: with the log set, no sound is made.
  if (DivertBeep()) return;
  MessageBeep(MB_ICONEXCLAMATION);
}

std::string SystemMessageText(uint32_t number) {
  constexpr DWORD kDefaultLanguage = 1024;
  wchar_t buffer[256] = {};
  // Ignoring inserts keeps placeholders in the system text from reading absent arguments; on
  // failure count is 0, so the result is empty.
  const DWORD count = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, number, kDefaultLanguage, buffer, 256, nullptr);
  std::wstring text(buffer, count);
  // System texts end with a line break that has no place inside an alert.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return Utf8FromWide(text);
}

uint32_t LastSystemError() {
  // Must be read right after the failing call, since later system calls may overwrite it.
  return GetLastError();
}

}  // namespace Vireo::Platform
