// The window procedure of the scene window's class. It only writes the
// program-wide key and activation state; the program's loop reads them.
#include "scene/scene_window.h"

intptr_t SceneWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case MessageActivate:
            windowActive = ((wParam >> 16) & 0xFFFF) == 0 ? 1 : 0;
            return 0;
        case MessageSysCommand:
            if (wParam == SysCommandScreenSave || wParam == SysCommandMonitorPower) return 0;
            break;
        case MessageClose:
            PlatformPostQuitMessage(0);
            return 0;
        case MessageKeyDown:
            if (wParam < 256) keyDown[wParam] = 1;  // no key of the keyboard has a higher code
            return 0;
        case MessageKeyUp:
            if (wParam < 256) keyDown[wParam] = 0;
            return 0;
        case MessageGlContextLost:
            contextLost = true;
            return 0;
        case MessageGlContextRestored:
            contextRestored = true;
            return 0;
        case MessageSize:
            ResizeView(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
            return 0;
        default:
            break;
    }
    return PlatformDefWindowProc(window, message, wParam, lParam);
}
