// The browser's names for keys turned into the Windows virtual-key codes
// that the program's key table is indexed by. Pure C++: no browser calls.
#pragma once

// key is KeyboardEvent.key (what the key types or names: "Escape", "f",
// "F5"), code is KeyboardEvent.code (where the key is: "KeyF", "Digit1").
// A letter counts by where it is when it types no Latin letter, so F on a
// Cyrillic layout is still F, as Windows reports it. 0 for keys the table
// does not name.
unsigned WebVirtualKey(const char* key, const char* code);
