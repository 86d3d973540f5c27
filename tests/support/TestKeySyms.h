// Key symbols the window tests press beyond the recording keys.
#pragma once

#include <xcb/xcb.h>

namespace testkeys {
inline constexpr xcb_keysym_t kShift = 0xffe1;
inline constexpr xcb_keysym_t kLeft = 0xff51;
inline constexpr xcb_keysym_t kRight = 0xff53;
inline constexpr xcb_keysym_t kDown = 0xff54;
inline constexpr xcb_keysym_t kHome = 0xff50;
inline constexpr xcb_keysym_t kEnd = 0xff57;
inline constexpr xcb_keysym_t kPageDown = 0xff56;
inline constexpr xcb_keysym_t kReturn = 0xff0d;
inline constexpr xcb_keysym_t kEscape = 0xff1b;
}  // namespace testkeys
