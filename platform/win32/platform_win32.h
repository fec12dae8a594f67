// The Win32 backend: the seam of platform/platform.h as a thin pass-through
// to the desktop's own calls. Handles cross the seam as the system's handles
// (a WindowHandle is the HWND, a DcHandle the HDC, a GlContextHandle the
// HGLRC, a FontHandle the HFONT, an InstanceHandle the HINSTANCE).
//
//   facility              | calls
//   ----------------------+-----------------------------------------------------
//   window class, window  | RegisterClassA, UnregisterClassA, AdjustWindowRectEx,
//                         | CreateWindowExA, DestroyWindow, ShowWindow,
//                         | SetForegroundWindow, SetFocus, SetWindowTextA,
//                         | GetSystemMetrics, GetModuleHandleA
//   messages and input    | PeekMessageA, TranslateMessage, DispatchMessageA,
//                         | DefWindowProcA, PostQuitMessage
//   display mode, cursor  | ChangeDisplaySettingsA (CDS_FULLSCREEN), ShowCursor
//   GL context, swap      | GetDC, ReleaseDC, ChoosePixelFormat, SetPixelFormat,
//                         | wglCreateContext, wglMakeCurrent, wglDeleteContext,
//                         | SwapBuffers
//   notices               | MessageBoxA
//   time and process      | GetTickCount, Sleep, ExitProcess, GetCurrentDirectoryW
//   outline glyphs        | CreateFontA (RUSSIAN_CHARSET), SelectObject,
//                         | DeleteObject, wglUseFontOutlinesA
//   picture decoding      | MultiByteToWideChar (UTF-8), OleLoadPicturePath, IPicture,
//                         | CreateCompatibleDC, GetDeviceCaps, MulDiv,
//                         | CreateDIBSection, DeleteObject, DeleteDC
//   data files            | CreateFileW, GetFileType, GetFileSizeEx, ReadFile
//                         | (win32_files.cpp)
//   sound output          | waveOut at the mixing rate, 16-bit stereo
//                         | (sound_device_win32.cpp, under platform/shared's layer)
#pragma once

// Called once by WinMain before the program starts: makes COM usable on the
// program's thread (picture loading from an address needs it). False when
// it could not; pictures from files still load then.
bool StartWin32Backend();
// Undoes what the backend changed for the process: the display mode, when a
// full-screen mode is still in force, and COM. Safe at any point, also
// after a partial start or a second time.
void StopWin32Backend();
