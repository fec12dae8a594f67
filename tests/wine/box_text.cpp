// Test helper for the Wine scenarios: prints every visible message box of
// the desktop as "caption|text|button|button...", one box a line (a
// line break in the text starts a new output line). X shows
// only a box's caption; this reads the words inside. It sends no message,
// so a busy program never blocks it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string TextOf(HWND window) {
    WCHAR wide[512];
    int length = InternalGetWindowText(window, wide, 512);
    char narrow[1024];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, narrow, sizeof narrow, nullptr, nullptr);
    return std::string(narrow, bytes > 0 ? static_cast<size_t>(bytes) : 0);
}

struct BoxWords {
    std::string texts;    // the Static children: the message
    std::string buttons;  // the Button children
};

BOOL CALLBACK AddChild(HWND child, LPARAM words) {
    auto* box = reinterpret_cast<BoxWords*>(words);
    char className[64];
    GetClassNameA(child, className, sizeof className);
    std::string text = TextOf(child);
    if (text.empty()) return TRUE;
    if (lstrcmpiA(className, "Static") == 0) box->texts += "|" + text;
    if (lstrcmpiA(className, "Button") == 0) box->buttons += "|" + text;
    return TRUE;
}

BOOL CALLBACK PrintBox(HWND window, LPARAM) {
    char className[64];
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    BoxWords words;
    EnumChildWindows(window, AddChild, reinterpret_cast<LPARAM>(&words));
    std::printf("%s%s%s\n", TextOf(window).c_str(), words.texts.c_str(), words.buttons.c_str());
    return TRUE;
}

}  // namespace

int main() {
    EnumWindows(PrintBox, 0);
    return 0;
}
