// Notices in the browser: an in-page modal dialog (the page's script builds
// it) with the caption, the text and the buttons the program asks for. The
// program waits until a button is pressed (Asyncify); the dialog's first
// button has the focus, so Enter answers it.
#include <emscripten.h>

#include "platform/platform.h"

namespace {

EM_ASYNC_JS(int, WebShowNotice, (const char* text, const char* caption, const char* icon, int yesNo), {
    if (!window.SolvinterPage) return 0;
    return await SolvinterPage.showNotice(UTF8ToString(caption), UTF8ToString(text), UTF8ToString(icon),
                                          yesNo != 0);
});

const char* IconName(NoticeIcon icon) {
    switch (icon) {
        case NoticeIconQuestion:
            return "question";
        case NoticeIconWarning:
            return "warning";
        case NoticeIconError:
            return "error";
        case NoticeIconInformation:
            return "information";
        default:
            return "none";
    }
}

}  // namespace

NoticeAnswer PlatformShowNotice(const char* text, const char* caption, NoticeIcon icon,
                                NoticeButtons buttons) {
    int answer = WebShowNotice(text ? text : "", caption ? caption : "", IconName(icon),
                               buttons == NoticeButtonsYesNo ? 1 : 0);
    switch (answer) {
        case NoticeOk:
        case NoticeYes:
        case NoticeNo:
            return static_cast<NoticeAnswer>(answer);
        default:
            return NoticeFailed;
    }
}
