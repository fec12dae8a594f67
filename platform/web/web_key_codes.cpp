// The key table of the browser backend; see web_key_codes.h.
#include "platform/web/web_key_codes.h"

#include <cstring>

#include "platform/platform.h"

namespace {

struct NamedKey {
    const char* name;
    unsigned code;
};

// KeyboardEvent.key names of the keys that type no character, and space.
const NamedKey namedKeys[] = {
    {"Backspace", KeyBackspace},
    {"Tab", KeyTab},
    {"Enter", KeyEnter},
    {"Shift", KeyShift},
    {"Control", KeyControl},
    {"Alt", KeyAlt},
    {"Escape", KeyEscape},
    {"Esc", KeyEscape},
    {" ", KeySpace},
    {"Spacebar", KeySpace},
    {"ArrowLeft", KeyLeft},
    {"ArrowUp", KeyUp},
    {"ArrowRight", KeyRight},
    {"ArrowDown", KeyDown},
    {"Left", KeyLeft},
    {"Up", KeyUp},
    {"Right", KeyRight},
    {"Down", KeyDown},
};

// The code of a Latin letter or a digit typed as key, or 0.
unsigned TypedLetterOrDigit(const char* key) {
    if (!key[0] || key[1]) return 0;
    char c = key[0];
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c);
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c);
    return 0;
}

// F1 to F12 by name.
unsigned FunctionKey(const char* key) {
    if (key[0] != 'F' || key[1] < '1' || key[1] > '9') return 0;
    unsigned number = static_cast<unsigned>(key[1] - '0');
    if (key[2]) {
        if (key[2] < '0' || key[2] > '9' || key[3]) return 0;
        number = number * 10 + static_cast<unsigned>(key[2] - '0');
    }
    if (number < 1 || number > 12) return 0;
    return KeyF1 + number - 1;
}

// The letter or digit printed on the key at this place of a US layout.
unsigned LetterOrDigitByPlace(const char* code) {
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return static_cast<unsigned>(code[3]);
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return static_cast<unsigned>(code[5]);
    return 0;
}

}  // namespace

unsigned WebVirtualKey(const char* key, const char* code) {
    if (!key) key = "";
    if (!code) code = "";
    for (const NamedKey& named : namedKeys)
        if (std::strcmp(key, named.name) == 0) return named.code;
    if (unsigned typed = TypedLetterOrDigit(key)) return typed;
    if (unsigned function = FunctionKey(key)) return function;
    return LetterOrDigitByPlace(code);
}
