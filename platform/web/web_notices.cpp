// Notices in the browser: an in-page modal dialog (the page's script builds
// it) with the caption, the text and the buttons the program asks for. The
// program waits until a button is pressed (Asyncify); the dialog's first
// button has the focus, so Enter answers it.
#include "platform/platform.h"
#include "platform/web/web_bridge.h"

namespace {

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
